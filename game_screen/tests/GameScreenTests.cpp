/*
 * Tests how the game screen behaves around turns and the game's end. The cases cover the board
 * freeze after a turn change and its wait for the event handler queue, ignoring other games'
 * notifications, emptying the queue on leaving and saving resumed games. They also cover the
 * refusal banner's place, the earned-plays counter's target slot, the recorded analytics and a
 * rematch that arrives late. Turn changes and game ends are posted straight to the shared
 * notification center instead of being played. PendingAnimation stands for an animation the queue
 * holds, and LateRematchGame keeps the rematch callback until a test calls it.
 */
#include "GameScreenTestSupport.h"
#include "core/game/ExtraPlayQueue.h"
#include "core/game/GameNotifications.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/game/ScheduledGameEventHandler.h"
#include "core/store/GameStore.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/cards/ExtraCounterLayer.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/Button.h"
#include "ui/banner/NotificationView.h"
#include "ui/buttons/VLIconButton.h"

#include <cmath>

namespace velmora::test {
namespace {

/// An animation the turn switch waits for, done when the test says so (or when the queue is emptied).
struct PendingAnimation : ScheduledGameEventHandler {
    // Performing marks the handler done and takes it off the queue, so a test can tell through
    // performed that leaving the screen emptied the queue.
    void performEvent(GameEventHandlerQueue& queue) override {
        performed = true;
        queue.removeScheduledGameEventHandler(this);
    }
    bool performed = false;
};

using GameScreen = GameScreenTest;

/// A local game whose rematch arrives when the test hands it over, as an online one does.
class LateRematchGame : public Game {
public:
    // A local two-player game on a fresh board, with a ruler that does not save; setup runs only
    // after the board, the ruler and both players are set.
    static std::shared_ptr<LateRematchGame> make() {
        auto game = std::make_shared<LateRematchGame>();
        game->setOptions(GameModeLocal, false, 0, 0.4);
        game->setGameboard(Gameboard::make());
        auto ruler = GameRuler::makeNotSaving(2, 4);
        game->setRuler(ruler);
        game->setPlayer1(Player::make(0, 2, 4));
        game->setPlayer2(Player::make(1, 2, 4));
        game->setup();
        return game;
    }
    // The callback is kept instead of starting a new game, so the rematch arrives only when a test
    // calls pending.
    void restartGame(const RestartCallback& callback) const override { pending = callback; }
    mutable RestartCallback pending;
};

// The game's ruler is the posted object; the test after the next one posts another game's ruler
// and expects the board to stay unfrozen.
void postTurnChange(const Game& game) {
    kit::NotificationCenter::sharedInstance().post(GameNotifications::playerTurnDidChange,
                                                  static_cast<const BaseGameRuler*>(game.ruler().get()));
}

TEST_F(GameScreen, TheBoardStaysBlockedAfterATurnChangeUntilTheQueueIsEmpty) {
    auto screen = openGame(GameModeLocal);
    auto pending = std::make_shared<PendingAnimation>();
    queue().addScheduledGameEventHandler(pending);
    postTurnChange(*screen->game());
    EXPECT_TRUE(screen->isGameboardFrozen());
    // 0.39 s is still inside the 0.4 s wait.
    advance(0.39);
    EXPECT_TRUE(screen->isGameboardFrozen());
    advance(1);
    // After 1.39 s the wait is long over, yet the handler left in the queue still keeps the board
    // frozen.
    EXPECT_TRUE(screen->isGameboardFrozen()); // 0.4 s are over but an animation still runs
    queue().removeScheduledGameEventHandler(pending);
    advance(0.1);
    EXPECT_FALSE(screen->isGameboardFrozen());

    // With an empty queue it is 0.4 s exactly; a second turn change restarts the wait.
    postTurnChange(*screen->game());
    advance(0.3);
    // The second post comes 0.3 s into the first wait and starts the 0.4 s over.
    postTurnChange(*screen->game());
    advance(0.3);
    // 0.6 s after the first post but only 0.3 s after the second, so the board is still frozen.
    EXPECT_TRUE(screen->isGameboardFrozen());
    advance(0.11);
    // 0.41 s after the second post the board is free again.
    EXPECT_FALSE(screen->isGameboardFrozen());
}

TEST_F(GameScreen, AnotherGamesTurnsAndEndNeverMoveThisScreen) {
    auto screen = openGame(GameModeLocal);
    auto other = Game::make(GameModeAI, true, 0);
    // Autosave is off, so the second game leaves no saved game behind.
    rulerOf(*other).setAutoSaveGame(false);
    postTurnChange(*other);
    EXPECT_FALSE(screen->isGameboardFrozen());
    auto& center = kit::NotificationCenter::sharedInstance();
    // These winners belong to the other game, so no game-over screen may open for them.
    center.post(GameNotifications::endOfGame, other->player1().get());
    center.post(GameNotifications::endOfGame, other->player2().get());
    advance(1);
    EXPECT_EQ(stack->topViewController(), screen);

    // Its own game's winner does open the game-over screen, and only one, however often it is told.
    center.post(GameNotifications::endOfGame, screen->game()->player2().get());
    // The same winner is posted twice, and the stack must still end up with exactly one game-over
    // screen.
    center.post(GameNotifications::endOfGame, screen->game()->player2().get());
    advance(0.1);
    screen->showGameOverScreen();
    advance(2);
    EXPECT_TRUE(gameOverOnTop());
    EXPECT_EQ(gameOverScreensInStack(), 1u);
    // Calling it again while the game-over screen is on top must not push a second one.
    screen->showGameOverScreen();
    advance(2);
    EXPECT_EQ(gameOverScreensInStack(), 1u);
}

TEST_F(GameScreen, LeavingMidTurnEmptiesTheQueueAndNoLateCallTouchesTheScreen) {
    std::weak_ptr<GameViewController> weak;
    auto pending = std::make_shared<PendingAnimation>();
    {
        // The screen only lives inside this block, so once it is popped only the stack and the
        // animation can keep it alive.
        auto screen = openGame(GameModeLocal);
        weak = screen;
        queue().addScheduledGameEventHandler(pending);
        postTurnChange(*screen->game());
        screen->showNotification("refused");
        stack->popViewControllerAnimated(true);
    }
    advance(0.05);
    // 0.05 s after the pop, leaving has already performed the pending handler and emptied the
    // queue.
    EXPECT_TRUE(pending->performed);
    EXPECT_TRUE(queue().isQueueEmpty());
    advance(3); // the unfreeze, the banner's hide and the wave find nothing to touch
    // The weak pointer is empty, so nothing still pending held on to the screen.
    EXPECT_FALSE(weak.lock());
}

TEST_F(GameScreen, AResumedGameIsSavedOnArrivalFromItsSecondTurnPairUnlessFinished) {
    struct Case {
        std::uint64_t turnCount;
        bool finished;
        bool saved;
    };
    // A turn count of 1 is not saved, 2 is saved, and a finished game at 5 is not; a non-empty
    // identifier is how saving shows.
    for (const Case c : {Case{1, false, false}, Case{2, false, true}, Case{5, true, false}}) {
        SCOPED_TRACE(c.turnCount);
        auto game = Game::make(GameModeAI, false, 0);
        rulerOf(*game).setTurnCount(c.turnCount);
        if (c.finished) rulerOf(*game).setGameFinished(true);
        // The sounds are counted first, so the search below only sees sounds played while this
        // screen opened.
        const auto startSounds = sounds->names.size();
        open(GameViewController::initWithGame(game));
        EXPECT_EQ(!game->identifier().empty(), c.saved);
        EXPECT_NE(std::find(sounds->names.begin() + startSounds, sounds->names.end(), "start"),
                  sounds->names.end());
        // The pop is not animated, and a further second of clock brings the next case back to
        // home.
        stack->popViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(GameScreen, TheBannerNeverComesCloserThanSixPointsToTheTop) {
    auto screen = openGame(GameModeLocal);
    // The expected centres fit a y of half the height, rounded, plus 6, but never under 28: 30
    // gives 28 because 15 + 6 is lower, 50 gives 25 + 6 = 31, and 45 gives 23 + 6 = 29.
    EXPECT_EQ(screen->notificationPositionWithHeight(30), (kit::Point{188, 28}));
    EXPECT_EQ(screen->notificationPositionWithHeight(50), (kit::Point{188, 31}));
    EXPECT_EQ(screen->notificationPositionWithHeight(45), (kit::Point{188, 29})); // 22.5 rounds to 23
}

TEST_F(GameScreen, ARefusalShowsTheBannerAndTheNextTurnParksIt) {
    auto screen = openGame(GameModeLocal);
    tapSquare(*screen, 4, 4); // not next to player 1's tiles
    advance(0.3);
    ASSERT_TRUE(screen->notificationView()->isVisible());
    EXPECT_FALSE(screen->notificationView()->message().empty());
    // 28 is the lowest centre the previous test expects, the one a short banner gets.
    EXPECT_EQ(screen->notificationView()->center().y, 28);
    gameSnapshot("refusal-phone-light");
    advance(3);
    // 3 s later, with no further play, the banner is hidden again.
    EXPECT_FALSE(screen->notificationView()->isVisible());
}

// The refusal's banner leaves the close button uncovered and clickable, in every shape of screen.
TEST_F(GameScreen, ARefusalLeavesTheCloseButtonFree) {
    // Each device is tried with one orientation: a phone, a small phone, a phone turned on its
    // side and a tablet.
    for (const auto& [device, orientation] :
         {std::pair{kit::DeviceProfile::phone(), kit::Orientation::Portrait},
          std::pair{kit::DeviceProfile::smallPhone(), kit::Orientation::Portrait},
          std::pair{kit::DeviceProfile::phone(), kit::Orientation::LandscapeLeft},
          std::pair{kit::DeviceProfile::tablet(), kit::Orientation::Portrait}}) {
        SCOPED_TRACE(device.name);
        // Each case closes what is open and switches the device before it shows home and opens a
        // fresh game.
        closeScreens();
        useDevice(device, orientation);
        showHome();
        auto screen = openGame(GameModeLocal);
        tapSquare(*screen, 4, 4);
        advance(0.3);
        // Layout is brought up to date so the frames compared below are final.
        window->updateIfNeeded();
        const auto& banner = *screen->notificationView();
        ASSERT_TRUE(banner.isVisible());
        const auto& close = *screen->backButton();
        // The frames must not overlap, and a tap at the button's middle, in window coordinates,
        // must still close the game.
        EXPECT_FALSE(banner.frame().intersects(close.frame()));
        host->tap(close.convertPointTo({close.bounds().midX(), close.bounds().midY()}, nullptr));
        advance(1);
        EXPECT_NE(stack->topViewController(), screen) << "the close button closes the game under the banner";
    }
}

TEST_F(GameScreen, TheEarnedPlaysCounterFliesToTheSlotAfterTheReserve) {
    auto screen = openGame(GameModeLocal);
    auto game = screen->game();
    // With two standard plays per turn the counter's target is slot 2; one temporary extra play
    // for player 2 moves player 2's target to 3, while player 1 stays at 2.
    EXPECT_EQ(rulerOf(*game).standardPlayCountByTurn(), 2u);
    EXPECT_EQ(screen->extraPlaysTargetIndex(1), 2u);
    game->player2()->extraPlaysQueue()->setTemporaryCount(1);
    EXPECT_EQ(screen->extraPlaysTargetIndex(1), 3u);
    EXPECT_EQ(screen->extraPlaysTargetIndex(0), 2u);
    // The counter's flight lands on that slot of player 2's card, not on the one before it.
    auto board = screen->gameboardView();
    auto counter = board->extraCounterLayer();
    const double flight = screen->showExtraPlaysCount(1, 1, 0, 0.5, makeTilePosition(2, 2));
    ASSERT_GT(flight, 0);
    advance(0.5 + flight + 0.02); // the pop, then the flight; the counter pauses where it landed
    const auto& card = *screen->player2Card();
    // The card's slots 3 and 2 are turned into board coordinates to match the counter's layer.
    const kit::Point slot = board->convertPointFrom(card.microTilePositionAtIndex(3), &card);
    const kit::Point before = board->convertPointFrom(card.microTilePositionAtIndex(2), &card);
    const auto shown = counter->presentation();
    const kit::Point square = counter->microTileLayer()->position();
    // The presentation position minus half the layer's bounds gives its top-left corner; adding
    // the micro tile's position inside it gives where the tile landed.
    const kit::Point landed{shown.position.x - shown.bounds.width() / 2 + square.x,
                            shown.position.y - shown.bounds.height() / 2 + square.y};
    EXPECT_NEAR(landed.x, slot.x, 1);
    EXPECT_NEAR(landed.y, slot.y, 1);
    // Slots 2 and 3 lie more than 4 points apart, so a landing on slot 2 would fail the check
    // above.
    EXPECT_GT(std::abs(slot.x - before.x) + std::abs(slot.y - before.y), 4);
}

TEST_F(GameScreen, TheEndIsRecordedWithTheWinnerAndNoComputerForALocalGame) {
    auto screen = openGame(GameModeLocal);
    // Clearing first leaves only the events from this one call.
    designEvents.events.clear();
    screen->endOfGameStatistics(*screen->game()->player2());
    EXPECT_EQ(designEvents.events, std::vector<std::string>{"end_game:local=2"});
}

TEST_F(GameScreen, ARematchFromThePopupSpinsUntilTheNewGameIsSet) {
    auto first = LateRematchGame::make();
    // Finished, so the popup's first button is play again, which the assertion below checks before
    // tapping it.
    rulerOf(*first).setGameFinished(true);
    auto screen = GameViewController::initWithGame(first);
    open(screen);
    auto popup = GameOverAlertView::initWithGameFromGameList(first, false);
    popup->setGameOverDelegate(screen);
    popup->show();
    advance(0.5);
    ASSERT_EQ(popup->buttonTypes().front(), GameOverButtonTypePlayAgain);
    popup->buttonTappedAtIndex(0);
    EXPECT_TRUE(popup->buttons().front()->isLoading());
    // Right after the tap the screen still holds the first game, because the rematch has not
    // arrived yet.
    EXPECT_EQ(screen->game(), first);
    // The new game arrives later: the spinner turns until then and the popup stays.
    advance(1);
    EXPECT_TRUE(popup->buttons().front()->isLoading());
    EXPECT_TRUE(popup->superview());
    ASSERT_TRUE(first->pending);
    // The stored callback gets a new local game, which stops the spinner and swaps the screen's
    // game.
    first->pending(Game::make(GameModeLocal), std::nullopt);
    EXPECT_FALSE(popup->buttons().front()->isLoading());
    EXPECT_NE(screen->game(), first);
    // Taking up the new game records a "new_game:local=1" event.
    EXPECT_NE(std::find(designEvents.events.begin(), designEvents.events.end(), "new_game:local=1"),
              designEvents.events.end())
        << ::testing::PrintToString(designEvents.events);
}

} // namespace
} // namespace velmora::test
