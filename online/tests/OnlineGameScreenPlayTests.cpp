// Playing on the online game screen: turns by taps, the opponent's turn, the list button and its
// popup, time-outs, on a headless window against players of the embedded service.
#include "core/game/BaseGameRuler.h"
#include "core/game/Gameboard.h"
#include "core/game/Tile.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "kit/views/Button.h"
#include "online/service/FriendRequestComposeViewController.h"
#include "online/tests/OnlineGameScreenTestSupport.h"

namespace velmora::test {
namespace {

// Adds three helpers to the online screen fixture: taps on board squares, reading a square's owner
// through its tile, and letting virtual time pass while services poll.
class OnlineGamePlay : public OnlineGameScreen {
protected:
    // Finds the tile view at board coordinates, turns a point a third of TileView::defaultSize
    // above its centre into window coordinates, taps there, then gives the tap 0.6 seconds of
    // virtual time before the caller checks or taps again.
    void tapSquare(const GameViewController& screen, int x, int y) {
        auto view = screen.gameboardView()->tileViewAtPosition(makeTilePosition(x, y));
        const kit::Rect b = view->bounds();
        // Clear of the square's marks.
        host->tap(
            view->convertPointTo({b.width() / 2, b.height() / 2 - TileView::defaultSize() / 3}, nullptr));
        advance(0.6);
    }
    // Declaring stateAt here hides the base fixture's stateAt that takes an OnlineGame reference,
    // so these tests read the owner from the Tile object rather than the raw state array.
    static std::uint8_t stateAt(const std::shared_ptr<OnlineGame>& game, int x, int y) {
        return game->gameboard()->tileAtPosition(makeTilePosition(x, y))->state();
    }
    /// Enough virtual time for the other player's service to notice a change and its game to load it.
    void letTheCentrePoll() {
        // Six half-second steps make three virtual seconds; short steps let timers due in between
        // fire in order.
        for (int i = 0; i < 6; ++i)
            advance(0.5);
    }
};

TEST_F(OnlineGamePlay, TurnsByTapsTravelAndTheBoardWaitsForTheOpponent) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto annGame = ann.game(matchID);
    auto screen = open(annGame);
    // Ann created the match, so her cards keep their places, and the highlighted first card shows
    // her turn.
    EXPECT_FALSE(screen->invertPlayerCardsPositions());
    EXPECT_TRUE(screen->player1Card()->isImageHighlighted());

    // Two plays make a turn, as in play's two positions; after the second tap the turn passes to
    // Bob.
    tapSquare(*screen, 0, 3);
    tapSquare(*screen, 1, 4);
    settle();
    letTheCentrePoll();
    EXPECT_EQ(stateAt(annGame, 1, 4), TileStatePlayer1);
    EXPECT_TRUE(annGame->isOpponentTurn());

    // Bob's turn: Ann's taps are refused and change nothing.
    tapSquare(*screen, 0, 2);
    EXPECT_EQ(stateAt(annGame, 0, 2), TileStateEmpty);
    EXPECT_TRUE(screen->player2Card()->isImageHighlighted());

    // Bob only now loads his matches and accepts; his update reads Ann's turn from the shared
    // database, so square (1,4) is already hers on his board.
    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);
    bobGame->update();
    settle();
    EXPECT_EQ(stateAt(bobGame, 1, 4), TileStatePlayer1);
    // Bob's two plays end his turn through the ruler, without a screen of his own.
    play(bobGame, {{4, 1}, {3, 0}});
    settle();

    // Ann's centre hears of Bob's turn: her board shows it and the turn is hers again.
    letTheCentrePoll();
    EXPECT_EQ(stateAt(annGame, 4, 1), TileStatePlayer2);
    EXPECT_TRUE(annGame->isYourTurn());
    EXPECT_TRUE(screen->player1Card()->isImageHighlighted());
    // One tap now lands, showing the screen takes taps again once the turn is back.
    tapSquare(*screen, 0, 2);
    EXPECT_EQ(stateAt(annGame, 0, 2), TileStatePlayer1);
    picture("game-creator");
}

TEST_F(OnlineGamePlay, TheListButtonMirrorsTheBackButtonAndOpensTheGamePopup) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    // Pushed by hand instead of open() so the button can be checked after 0.1 seconds, well before
    // open's 1.5.
    auto screen = OnlineGameViewController::initWithGame(ann.game(matchID));
    stack->pushViewController(screen, true);
    advance(0.1);
    ASSERT_TRUE(screen->gamecenterButton());
    EXPECT_EQ(screen->gamecenterButton()->alpha(), 0) << "hidden until the screen has arrived";
    EXPECT_FALSE(screen->landscapeGamecenterButton()) << "a 667-point phone has room for one button";
    advance(1.5);
    EXPECT_EQ(screen->gamecenterButton()->alpha(), 1);
    window->layoutIfNeeded();
    const kit::Rect back = screen->backButton()->frame();
    const kit::Rect list = screen->gamecenterButton()->frame();
    // Mirrored across the width: for a 375-point view with the back button at x 16 and 44 wide,
    // the list button starts at 375 - 16 - 44 = 315.
    EXPECT_EQ(list.x(), screen->view()->bounds().width() - back.x() - back.width());
    EXPECT_EQ(list.y(), back.y());
    EXPECT_EQ(list.size, back.size);

    tapView(*screen->gamecenterButton());
    advance(0.5);
    auto popup = find<GameOverAlertView>();
    ASSERT_TRUE(popup);
    // The popup comes from the game screen, not the game list, and offers a forfeit.
    EXPECT_TRUE(screen->hasInTurnGameOverAlertView());
    EXPECT_FALSE(popup->fromGameList());
    EXPECT_TRUE(std::find(popup->buttonTypes().begin(), popup->buttonTypes().end(),
                          GameOverButtonTypeForfeit) != popup->buttonTypes().end());
    picture("game-popup");

    // A tap outside closes it; the next tap on the list button makes a new one.
    popup->backgroundTapped();
    advance(0.5);
    EXPECT_FALSE(screen->hasInTurnGameOverAlertView());
    tapView(*screen->gamecenterButton());
    advance(0.5);
    auto again = find<GameOverAlertView>();
    ASSERT_TRUE(again);
    // Closing dropped the first popup, so the second tap builds a new instance.
    EXPECT_NE(again, popup);
}

TEST_F(OnlineGamePlay, AShortPhoneMovesTheListButtonToTheBottomLeftInLandscape) {
    // A 320 by 480 point phone at scale 2; switchDevice rebuilds the window and stack for it.
    kit::DeviceProfile shortPhone{"short-phone", kit::Idiom::Phone, {320, 480}, 2};
    switchDevice(shortPhone);
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto screen = open(ann.game(invitation(ann, bob)));
    // Here a second button exists, hidden while the screen is in portrait.
    ASSERT_TRUE(screen->landscapeGamecenterButton());
    EXPECT_EQ(screen->gamecenterButton()->alpha(), 1);
    EXPECT_EQ(screen->landscapeGamecenterButton()->alpha(), 0);

    host->rotate(kit::Orientation::LandscapeLeft);
    advance(0.1);
    // After 0.1 seconds the presentation layer is partway between transparent and opaque.
    EXPECT_GT(screen->landscapeGamecenterButton()->layer()->presentation().opacity, 0);
    EXPECT_LT(screen->landscapeGamecenterButton()->layer()->presentation().opacity, 1)
        << "a fade, not a jump";
    advance(0.5);
    EXPECT_EQ(screen->gamecenterButton()->alpha(), 0);
    EXPECT_EQ(screen->landscapeGamecenterButton()->alpha(), 1);
    const kit::Rect bottomLeft = screen->landscapeGamecenterButton()->frame();
    // Pinned to the left edge and the bottom of the screen's view.
    EXPECT_EQ(bottomLeft.x(), 0);
    EXPECT_EQ(bottomLeft.maxY(), screen->view()->bounds().height());
}

TEST_F(OnlineGamePlay, TheFriendRequestButtonOpensTheComposerForTheOpponent) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    // The factory makes the composer a FriendRequestComposeViewController built on Ann's service,
    // so the test can find it by type.
    ann.center->setFriendRequestComposerFactory([](OnlineCenter& center, const std::string& playerID) {
        return std::make_shared<FriendRequestComposeViewController>(center.service(), playerID);
    });
    const auto matchID = invitation(ann, bob);
    auto screen = open(ann.game(matchID));
    auto popup = screen->inTurnGameOverAlertView();
    screen->sendFriendRequestTappedAtIndex(*popup, 0);
    advance(1);
    auto composer =
        std::dynamic_pointer_cast<FriendRequestComposeViewController>(stack->presentedViewController());
    ASSERT_TRUE(composer);
    // The composer is addressed to the opponent, Bob.
    EXPECT_EQ(composer->recipientID(), bob.playerID());
}

TEST_F(OnlineGamePlay, TheOpponentLettingTheTurnRunOutEndsTheMatchOnScreen) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto [matchID, annGame, bobGame] = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(annGame && bobGame);
    // Bob ends his turn and Ann's game reads it, so the clock now runs on Ann's turn.
    play(bobGame, {{4, 1}, {3, 0}});
    settle();
    annGame->update();
    settle();
    auto screen = open(bobGame);
    // Bob is the invited side, so his cards swap places.
    EXPECT_TRUE(screen->invertPlayerCardsPositions());
    picture("game-opponent");

    // Ann lets her turn run out; Bob's game reads it back and ends the match in his favour.
    skipped += OnlineCenter::defaultTurnTimeout() + 60;
    // skipped has pushed now() for the services and centres past the turn limit by a minute; this
    // update reads the expired turn.
    bobGame->update();
    for (int i = 0; i < 8; ++i)
        advance(0.5);
    // Eight half-second steps give the end and the game-over screen four virtual seconds.
    EXPECT_TRUE(bobGame->isMatchEnded());
    EXPECT_TRUE(bobGame->hasLocalPlayerWon());
    EXPECT_EQ(gameOverScreens(), 1);
}

TEST_F(OnlineGamePlay, TheOpponentForfeitingOutOfTurnEndsTheMatchOnScreenOnce) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto [matchID, annGame, bobGame] = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(annGame && bobGame);
    play(bobGame, {{4, 1}, {3, 0}});
    settle();
    auto screen = open(annGame);
    letTheCentrePoll();
    ASSERT_TRUE(annGame->isYourTurn());

    // Bob gives up while it is Ann's turn: her centre hears of it, her game ends the match.
    std::optional<kit::Error> forfeited{kit::Error{"test", 0, "no answer"}};
    bobGame->forfeit([&](std::optional<kit::Error> error) { forfeited = error; });
    settle();
    ASSERT_FALSE(forfeited);
    // Two polls, six virtual seconds, for Ann's centre to hear of the forfeit and her game to end
    // the match.
    letTheCentrePoll();
    letTheCentrePoll();
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_TRUE(annGame->hasLocalPlayerWon());
    EXPECT_EQ(gameOverScreens(), 1);
}

TEST_F(OnlineGamePlay, TheTabletShowsTheInvitedSideTurned) {
    switchDevice(kit::DeviceProfile::tablet());
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    play(ann.game(matchID), {{0, 3}, {1, 4}});
    settle();
    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);
    bobGame->update();
    settle();
    auto screen = open(bobGame);
    // On a tablet the invited side's board is turned too, and one list button serves without a
    // landscape copy.
    EXPECT_TRUE(screen->gameboardView()->shouldInvertBoard());
    EXPECT_EQ(screen->gamecenterButton()->alpha(), 1);
    EXPECT_FALSE(screen->landscapeGamecenterButton());
    picture("game-opponent-tablet");
}

} // namespace
} // namespace velmora::test
