// Reads of the match cross the game's own saves on the way (events, reloads and saves all travel at
// once): an answer older than what the game holds or has sent never puts it back, and a newer one
// shows its turn and its board in one step.
#include "online/tests/OnlineGameTestSupport.h"

#include <functional>
#include <vector>

namespace velmora::test {
namespace {

// Keeps the answers of match reads and of player loads until the test lets them through, as a slow
// network would.
class HeldAnswersService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    void loadMatch(const std::string& matchID, MatchCompletion completion) override {
        if (!holdReads) return EmbeddedMatchService::loadMatch(matchID, std::move(completion));
        EmbeddedMatchService::loadMatch(matchID, [this, completion](auto match, auto error) {
            heldReads.push_back([completion, match, error] { completion(match, error); });
        });
    }
    void loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion) override {
        if (!holdPlayers) return EmbeddedMatchService::loadPlayers(playerIDs, std::move(completion));
        EmbeddedMatchService::loadPlayers(playerIDs, [this, completion](auto players, auto error) {
            heldPlayers.push_back([completion, players, error] { completion(players, error); });
        });
    }
    static void release(std::vector<std::function<void()>>& held) {
        auto answers = std::move(held);
        held.clear();
        for (const auto& answer : answers)
            answer();
    }

    bool holdReads = false;
    bool holdPlayers = false;
    std::vector<std::function<void()>> heldReads;
    std::vector<std::function<void()>> heldPlayers;
};

class OnlineGameReadOrder : public OnlineGameTest {
protected:
    void SetUp() override {
        OnlineGameTest::SetUp();
        ann = signedIn<HeldAnswersService>("Ann");
        bob = signedIn<HeldAnswersService>("Bob");
        opened = matchAtBobsFirstTurn(ann, bob);
        ASSERT_TRUE(opened.annGame && opened.bobGame);
        ASSERT_TRUE(opened.bobGame->isYourTurn());
    }
    static HeldAnswersService& held(const OnlineProfile& profile) {
        return static_cast<HeldAnswersService&>(*profile.service);
    }
    // Bob's turn as Ann must see it, and as Bob played it.
    void expectBobsTurnPlayed(const OnlineGame& game) {
        EXPECT_EQ(stateAt(game, 4, 1), TileStatePlayer2);
        EXPECT_EQ(stateAt(game, 3, 0), TileStatePlayer2);
        EXPECT_EQ(game.ruler()->playerTurn(), 0u);
    }

    // Ann's turn reaches Bob once more (a late event): read before he plays, answered later.
    void bobPlaysWhileAReadOfAnnsTurnIsOut(bool answeredAfterTheSaves) {
        held(bob).holdReads = true;
        opened.bobGame->update();
        settle();
        held(bob).holdReads = false;
        ASSERT_EQ(held(bob).heldReads.size(), 1u);

        play(opened.bobGame, {{4, 1}, {3, 0}});
        if (answeredAfterTheSaves) settle();
        HeldAnswersService::release(held(bob).heldReads);
        if (answeredAfterTheSaves) {
            EXPECT_TRUE(opened.bobGame->isOpponentTurn()) << "as the answer lands";
        }
        settle();

        EXPECT_TRUE(opened.bobGame->isOpponentTurn()) << "the end of Bob's turn is taken";
        expectBobsTurnPlayed(*opened.bobGame);
        opened.annGame->update();
        settle();
        EXPECT_TRUE(opened.annGame->isYourTurn());
        expectBobsTurnPlayed(*opened.annGame);
    }

    OnlineProfile ann;
    OnlineProfile bob;
    OpenedMatch opened;
};

TEST_F(OnlineGameReadOrder, AReadAnsweredWhileTheOwnSavesAreOutDoesNotPutTheGameBack) {
    bobPlaysWhileAReadOfAnnsTurnIsOut(false);
}

TEST_F(OnlineGameReadOrder, AReadAnsweredAfterTheOwnSavesDoesNotPutTheGameBack) {
    bobPlaysWhileAReadOfAnnsTurnIsOut(true);
}

TEST_F(OnlineGameReadOrder, TheTurnShowsOnlyWithItsBoard) {
    // Every read of Bob's turn (its events' and Ann's own) is answered late; the names load later still.
    held(ann).holdReads = true;
    held(ann).holdPlayers = true;
    play(opened.bobGame, {{4, 1}, {3, 0}});
    settle();
    settle();
    ASSERT_TRUE(opened.bobGame->isOpponentTurn());
    opened.annGame->update();
    opened.annGame->update();
    settle();
    held(ann).holdReads = false;
    ASSERT_GE(held(ann).heldReads.size(), 2u);
    HeldAnswersService::release(held(ann).heldReads);
    settle();

    // The turn is the player's the moment it shows: its board is there with it.
    EXPECT_TRUE(opened.annGame->isYourTurn());
    expectBobsTurnPlayed(*opened.annGame);
    held(ann).holdPlayers = false;
    HeldAnswersService::release(held(ann).heldPlayers);
    settle();
    EXPECT_TRUE(opened.annGame->isYourTurn());
    expectBobsTurnPlayed(*opened.annGame);
}

} // namespace
} // namespace velmora::test
