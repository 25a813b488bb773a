// A rematch asked for by the invited player of a finished match invites the match's creator.
#include "online/tests/OnlineGameTestSupport.h"

namespace velmora::test {
namespace {

class OnlineGameRematch : public OnlineGameTest {};

TEST_F(OnlineGameRematch, TheInvitedPlayersRematchInvitesTheCreator) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    play(ann.game(matchID), {{0, 3}, {1, 4}});
    settle();
    ASSERT_TRUE(accepted(bob, matchID));
    ann.game(matchID)->forfeit(nullptr);
    settle();
    settle();
    bob.game(matchID)->update();
    settle();
    ASSERT_TRUE(bob.game(matchID)->isMatchEnded());

    // Bob sits in player 2's seat: his opponent is player 1, the match's creator.
    std::shared_ptr<Game> rematch;
    bob.game(matchID)->restartGame([&](std::shared_ptr<Game> game, std::optional<kit::Error> error) {
        EXPECT_FALSE(error);
        rematch = game;
    });
    settle();
    auto online = std::dynamic_pointer_cast<OnlineGame>(rematch);
    ASSERT_TRUE(online);
    EXPECT_NE(online->matchID(), matchID);
    EXPECT_TRUE(online->isYourTurn()) << "the one who asks starts";
    ASSERT_TRUE(online->opponent());
    EXPECT_EQ(online->opponent()->playerID(), ann.playerID());
    EXPECT_EQ(online->localPlayer()->playerID(), bob.playerID());
}

} // namespace
} // namespace velmora::test
