// The program started while Velmora Online cannot be reached: the online games kept on this computer
// are listed as last seen, a kept turn says it waits, a game opens on its board, and once the service
// answers the popup goes, the turn is sent and the list is the service's again.
#include "app/home/OnlineGameStateButton.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "app/tests/home/OnlineHomeTestSupport.h"
#include "core/services/Localization.h"
#include "core/services/TextFormat.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/views/Label.h"
#include "online/center/LastSeenMatches.h"
#include "ui/popups/ErrorAlertView.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

std::string filled(const char* key, const std::string& name = {}) {
    const auto text = Localization::sharedInstance().localizedString(key);
    return name.empty() ? text : TextFormat::fill(text, {name});
}

/// Ann's program with a profile of its own on the players' shared file, keeping its last-seen list.
struct AnnsProgram {
    AnnsProgram(OnlinePlayers& players, bool down)
        : profile(programProfile<OutOfReachService>(players, "Ann"))
        , service(std::static_pointer_cast<OutOfReachService>(profile.service)) {
        service->down = down;
        profile.center->setLastSeenMatches(
            std::make_shared<LastSeenMatches>(players.folder / "Ann" / LastSeenMatches::kFileName));
        Services::replace(profile.store);
        Services::replace(profile.center);
    }
    OnlineProfile profile;
    std::shared_ptr<OutOfReachService> service;
};

/// The players' folder and the program's centre go with the test, whatever its outcome.
struct PlayersOfTheTest : OnlinePlayers {
    PlayersOfTheTest() { setUpPlayers(); }
    ~PlayersOfTheTest() {
        Services::replace<OnlineCenter>(nullptr);
        tearDownPlayers();
    }
};

TEST_F(EndToEnd, StartedWhileTheServiceIsOutOfReachTheKeptOnlineGamesAreListed) {
    kit::RunLoop::sharedInstance().useVirtualClock();
    PlayersOfTheTest players;
    auto ann = players.signedIn("Ann");
    auto bob = players.signedIn("Bob");
    const auto won = players.invitation(ann, bob);
    players.accepted(bob, won)->forfeit(nullptr);
    players.settle();
    const auto waiting = players.invitation(ann, bob);

    // A first run while the service answers: the list is seen, and kept.
    auto first = std::make_unique<AnnsProgram>(players, false);
    launchToHome();
    advance(2.0);
    ASSERT_TRUE(first->profile.game(won) && first->profile.game(waiting));
    // Ann's turn is played while the service has gone: it waits in its file.
    first->service->down = true;
    OnlinePlayers::play(first->profile.game(waiting), {{0, 3}, {1, 4}});
    advance(1.0);
    ASSERT_TRUE(first->profile.game(waiting)->isWaitingToSend());

    // The program is started again, the service still out of reach.
    delegate.reset();
    first.reset();
    advance(0.1);
    auto again = std::make_unique<AnnsProgram>(players, true);
    auto& me = again->profile;
    launchToHome();
    advance(0.5);
    auto told = popupOnScreen<ErrorAlertView>();
    ASSERT_TRUE(told) << "the player is told the service cannot be reached";
    EXPECT_EQ(told->message(), filled("online_error_not_available"));
    EXPECT_FALSE(me.center->isAuthenticated());

    const auto& sections = home()->dataSource()->sections();
    ASSERT_EQ(sections[GamesMenuSectionTypeWaitingForOpponent].games().size(), 1u) << "the kept turn is listed";
    ASSERT_EQ(sections[GamesMenuSectionTypeGameOver].games().size(), 1u) << "the finished game is listed";
    const auto rowText = [&](GamesMenuSectionType section) {
        home()->collectionView()->layoutIfNeeded();
        auto cell =
            std::dynamic_pointer_cast<LocalGameCell>(home()->collectionView()->cellForItemAtIndexPath({section, 0}));
        auto button = cell ? std::dynamic_pointer_cast<OnlineGameStateButton>(cell->gameButton()) : nullptr;
        if (!button || !button->label()->attributedText()) return std::string();
        return button->label()->attributedText()->string();
    };
    EXPECT_EQ(rowText(GamesMenuSectionTypeWaitingForOpponent), filled("online_waiting_to_send"));
    EXPECT_EQ(rowText(GamesMenuSectionTypeGameOver), filled("won_against", "Bob"));
    snapshot("offline-start-last-seen-games");

    // The popup is closed; the waiting game opens on its board, the kept plays on it.
    told->dismiss();
    advance(0.5);
    home()->collectionView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeWaitingForOpponent, 0}));
    ASSERT_TRUE(cell);
    tap(*cell);
    advance(1.5);
    auto screen = std::dynamic_pointer_cast<OnlineGameViewController>(stack()->topViewController());
    ASSERT_TRUE(screen) << "the game opens while the service cannot be reached";
    const auto game = me.game(waiting);
    EXPECT_EQ(OnlinePlayers::stateAt(*game, 0, 3), TileStatePlayer1);
    EXPECT_EQ(OnlinePlayers::stateAt(*game, 1, 4), TileStatePlayer1);
    EXPECT_FALSE(screen->waitingToSendLabel()->isHidden());
    snapshot("offline-start-kept-turn-on-its-board");
    stack()->popViewControllerAnimated(false);
    advance(0.5);

    // The service answers: signed in, the turn goes, the list is the service's.
    again->service->down = false;
    advance(6.0);
    EXPECT_TRUE(me.center->isAuthenticated());
    EXPECT_FALSE(game->isWaitingToSend());
    EXPECT_EQ(sections[GamesMenuSectionTypeWaitingForOpponent].games().size(), 1u);
    EXPECT_EQ(sections[GamesMenuSectionTypeGameOver].games().size(), 1u);
    snapshot("offline-start-service-back");
    bob.game(waiting)->update();
    players.settle();
    EXPECT_TRUE(bob.game(waiting)->isYourTurn()) << "Ann's kept turn reached Bob";

    // Signed out, the next start while the service is out of reach lists none of them.
    me.center->signOut(nullptr, nullptr);
    advance(0.5);
    EXPECT_FALSE(home()->dataSource()->hasGames());
    delegate.reset();
    again.reset();
    advance(0.1);
    auto signedOut = std::make_unique<AnnsProgram>(players, true);
    launchToHome();
    advance(2.0);
    EXPECT_FALSE(signedOut->profile.center->isShowingLastSeenGames());
    EXPECT_FALSE(home()->dataSource()->hasGames()) << "a sign-out leaves no games to list";
    delegate.reset();
}

// A server that hangs holds the sign-in unanswered: the kept games are listed within seconds, not
// when the request times out, and the service's own list takes over once it answers.
TEST_F(EndToEnd, StartedWhileTheServerHangsTheKeptOnlineGamesAreListedWithinSeconds) {
    kit::RunLoop::sharedInstance().useVirtualClock();
    PlayersOfTheTest players;
    auto ann = players.signedIn("Ann");
    auto bob = players.signedIn("Bob");
    const auto open = players.invitation(ann, bob);

    auto first = std::make_unique<AnnsProgram>(players, false);
    launchToHome();
    advance(2.0);
    ASSERT_TRUE(first->profile.game(open));
    delegate.reset();
    first.reset();
    advance(0.1);

    auto again = std::make_unique<AnnsProgram>(players, false);
    again->service->signInHangs = true;
    launch();
    advance(OnlineCenter::kLastSeenGrace / 2);
    EXPECT_TRUE(again->profile.store->onlineGames().empty()) << "a moment's wait lists nothing yet";
    advance(OnlineCenter::kLastSeenGrace / 2 + 0.1);
    EXPECT_EQ(again->profile.store->onlineGames().size(), 1u);
    advance(3.5);
    const auto& yourTurn = home()->dataSource()->sections()[GamesMenuSectionTypeYourTurn].games();
    ASSERT_EQ(yourTurn.size(), 1u) << "listed as last seen while the sign-in hangs";
    EXPECT_TRUE(again->profile.center->isShowingLastSeenGames());
    snapshot("hung-start-last-seen-games");

    again->service->answerHeldSignIn();
    advance(1.0);
    EXPECT_TRUE(again->profile.center->isAuthenticated());
    EXPECT_FALSE(again->profile.center->isShowingLastSeenGames());
    EXPECT_EQ(yourTurn.size(), 1u);
    delegate.reset();
}

} // namespace
} // namespace velmora::test
