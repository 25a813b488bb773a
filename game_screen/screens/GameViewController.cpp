/*
 * Runs the screen of a local game or a game against the computer. It builds the banner and the
 * board when the view loads. While shown, it listens for the end of the game from either player,
 * for refusals and for failed saves, and it blocks the board for a moment after each turn change.
 * An ended game records statistics and pushes a single game-over screen, whose popup buttons
 * restart the game in place, open a replay or go back. freezeGeneration_ ties each delayed
 * unfreeze to the turn and game that scheduled it. viewDidDisappear cancels what was scheduled and
 * drops every observation.
 */
#include "game_screen/screens/GameViewController.h"

#include "ai/player/AIPlayer.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "core/game/GameEventHandlerQueue.h"
#include "core/game/BaseGameRuler.h"
#include "core/game/GameNotifications.h"
#include "core/game/GameRuler.h"
#include "core/game/NodeObject.h"
#include "core/game/Player.h"
#include "core/services/Analytics.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/screens/ScreenRounding.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/NavigationController.h"
#include "ui/banner/NotificationView.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/popups/VLAlertView.h"
#include "ui/style/ScreenTraits.h"

#include <algorithm>

namespace velmora {

namespace {

// This key names the delayed unfreeze, so a later turn change or the screen's disappearance can
// cancel it with cancelPerforms.
constexpr const char* kUnfreezeKey = "unfreezeGameboard";

GameEventHandlerQueue& eventQueue() {
    return *Services::gameEventHandlerQueue();
}

} // namespace

// Unlike initWithGame, this factory reports the new game to the analytics as a first game, not a
// rematch.
std::shared_ptr<GameViewController> GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(
    GameMode mode, bool aiFirst, std::uint64_t aiLevel, double aiDelayBetweenMoves) {
    auto screen = initWithGame(Game::make(mode, aiFirst, aiLevel, aiDelayBetweenMoves));
    if (auto analytics = Services::analytics()) analytics->newGameRematch(screen->game()->mode(), false);
    return screen;
}

std::shared_ptr<GameViewController> GameViewController::initWithGame(std::shared_ptr<Game> game) {
    auto screen = std::make_shared<GameViewController>();
    screen->setGame(std::move(game));
    return screen;
}

// The screen must be owned by a shared_ptr, as both factories make it, because the weak pointers
// captured in callbacks come from here.
std::shared_ptr<GameViewController> GameViewController::self() {
    return std::static_pointer_cast<GameViewController>(shared_from_this());
}

// The static cast relies on the base game having been stored through setGame with a Game.
std::shared_ptr<Game> GameViewController::game() const {
    return std::static_pointer_cast<Game>(baseGame());
}

void GameViewController::setGame(std::shared_ptr<Game> game) {
    setBaseGame(std::move(game));
    // Bumping the generation makes any unfreeze still pending for the previous game do nothing.
    ++freezeGeneration_;
    // A new game while shown: its end and its players are this screen's from now on.
    if (gameNotification_) observeGame();
}

// The banner is added before the board, which therefore covers it. viewWillAppear and the rotation
// handlers bring it back to the front.
void GameViewController::viewDidLoad() {
    BaseGameViewController::viewDidLoad();
    notificationView_ = std::make_shared<NotificationView>();
    view()->addSubview(notificationView_);
    auto board = std::make_shared<GameboardView>();
    setGameboardView(board);
    // Turned before the grid is built, for the player who sees the match from the other side.
    board->setShouldInvertBoard(invertPlayerCardsPositions());
    // Without a game or a gameboard, the board view stays unbuilt.
    if (game() && game()->gameboard()) board->setupWithGameboard(*game()->gameboard());
    view()->addSubview(board);
    // A resumed game shows the last play of both players at once.
    refreshJustPlayed();
    // The width is set only now, because bannerWidth reads the board's bounds.
    notificationView_->setWidth(bannerWidth());
}

void GameViewController::viewWillAppear(bool animated) {
    BaseGameViewController::viewWillAppear(animated);
    if (notificationView_) view()->bringSubviewToFront(notificationView_.get());
    observeGame();
    // The game is active only while shown: viewDidDisappear sets it back to inactive.
    if (game()) game()->setActive(true);
}

void GameViewController::observeGame() {
    // Every observation is dropped first, so a second call from viewWillAppear or setGame never
    // leaves duplicates or keeps listening to a former game's players.
    endOfGame1_.reset();
    endOfGame2_.reset();
    gameNotification_.reset();
    gameNotSaved_.reset();
    auto current = game();
    if (!current) return;
    std::weak_ptr<GameViewController> weak = self();
    auto& center = kit::NotificationCenter::sharedInstance();
    // The winner posts the end of its game: listen to this game's two players only.
    auto observeEnd = [&](const std::shared_ptr<Player>& player) {
        if (!player) return kit::Observation{};
        std::weak_ptr<Player> weakPlayer = player;
        return center.addObserver(GameNotifications::endOfGame, player.get(),
                                  [weak, weakPlayer](const auto&) {
                                      auto screen = weak.lock();
                                      auto winner = weakPlayer.lock();
                                      if (screen && winner) screen->endOfGame(*winner);
                                  });
    };
    endOfGame1_ = observeEnd(current->player1());
    endOfGame2_ = observeEnd(current->player2());
    // Refusals have no sender; only taps on this screen's own board make them while it is shown.
    gameNotification_ =
        center.addObserver(GameNotifications::gameNotification, nullptr, [weak](const auto& note) {
            auto screen = weak.lock();
            if (!screen) return;
            auto message = note.userInfo.find(GameNotifications::messageKey);
            // A refusal without a message still shows a banner, with empty text.
            screen->showRefusal(message != note.userInfo.end() ? message->second.asString() : std::string());
        });
    // The save failures observed are only those posted with this game's ruler as sender. A game
    // without a ruler gets no such observer.
    if (auto ruler = current->ruler()) {
        gameNotSaved_ = center.addObserver(
            GameNotifications::gameNotSaved, static_cast<const BaseGameRuler*>(ruler.get()), [weak](const auto& note) {
                auto screen = weak.lock();
                auto message = note.userInfo.find(GameNotifications::messageKey);
                // A failed save without a message shows nothing.
                if (screen && message != note.userInfo.end()) screen->showGameNotSaved(message->second.asString());
            });
    }
}

void GameViewController::viewWillDisappear(bool animated) {
    BaseGameViewController::viewWillDisappear(animated);
    // The turn switch that waits for this screen's animations runs at once.
    eventQueue().emptyQueue();
}

void GameViewController::viewDidDisappear(bool animated) {
    BaseGameViewController::viewDidDisappear(animated);
    // These steps mirror viewWillAppear and playerTurnChanged. The generation bump also voids an
    // enable already waiting in executeWhenQueueIsEmpty.
    endOfGame1_.reset();
    endOfGame2_.reset();
    gameNotification_.reset();
    gameNotSaved_.reset();
    kit::cancelPerforms(this, kUnfreezeKey);
    ++freezeGeneration_;
    if (game()) game()->setActive(false);
}

void GameViewController::didTransitionForward(bool incoming) {
    BaseGameViewController::didTransitionForward(incoming);
    if (!incoming) return;
    auto current = game();
    if (current) {
        current->setOpenedAt(kit::Date{kit::Clock::wallTime()});
        auto ruler = std::dynamic_pointer_cast<GameRuler>(current->ruler());
        // A save on arrival happens only for an offline game with autosave, at least two turns
        // played and no end yet. For example, a game reopened after one turn has turnCount 1 and
        // is not saved here.
        const bool resumedPastFirstTurns =
            ruler && ruler->autoSaveGame() && ruler->turnCount() >= 2 && !ruler->isGameFinished();
        if (!current->isOnline() && resumedPastFirstTurns) {
            // A failure here is only logged; the player is not told.
            if (auto saved = Services::gameStore()->saveOrUpdateGameEndOfTurn(current, false); !saved)
                kit::logError("Game not saved on arrival: " + saved.error().message);
        }
    }
    Services::soundManager()->playStart();
    // The banner starts hidden, parked above the board.
    resetNotificationView();
}

void GameViewController::willRotateToInterfaceOrientationDuration(kit::Orientation to, double duration) {
    BaseGameViewController::willRotateToInterfaceOrientationDuration(to, duration);
    // The board may be laid out again during rotation, so the banner is raised back above it.
    if (notificationView_ && isViewLoaded()) view()->bringSubviewToFront(notificationView_.get());
}

void GameViewController::didRotateFromInterfaceOrientation(kit::Orientation from) {
    BaseGameViewController::didRotateFromInterfaceOrientation(from);
    if (notificationView_ && isViewLoaded()) view()->bringSubviewToFront(notificationView_.get());
}

void GameViewController::refreshColors() {
    BaseGameViewController::refreshColors();
    if (notificationView_) notificationView_->refreshColors();
}

// All marks are cleared, then the last node of each of the two players is marked. A player without
// a last node adds no mark.
void GameViewController::refreshJustPlayed() {
    auto board = gameboardView();
    auto current = game();
    if (!board || !current) return;
    board->resetJustPlayed();
    for (const auto& player : {current->currentPlayer(), current->otherPlayer()}) {
        if (player && player->lastNode()) board->setJustPlayed(player->lastNode()->node());
    }
}

void GameViewController::playerTurnWillChanged() {
    BaseGameViewController::playerTurnWillChanged();
    auto board = gameboardView();
    auto current = game();
    if (!board || !current) return;
    // The player about to move loses the marks of its previous turn; the turn just played keeps its.
    auto mover = current->otherPlayer();
    if (mover && mover->lastNode()) {
        // The node is copied into a local so that its address can be passed to the board.
        const Node node = mover->lastNode()->node();
        board->resetJustPlayedWithNode(&node);
    }
}

void GameViewController::playerTurnChanged() {
    // Each turn change blocks the board and schedules one unfreeze after kFreezeDuration. For
    // example, turns changing at 0 s and 0.3 s cancel the first unfreeze, whose generation is
    // stale anyway, and the board takes touches again at 0.7 s.
    BaseGameViewController::playerTurnChanged();
    resetNotificationView();
    freezeGameboard();
    const std::uint64_t generation = ++freezeGeneration_;
    std::weak_ptr<GameViewController> weak = self();
    kit::cancelPerforms(this, kUnfreezeKey);
    kit::performAfter(this, kUnfreezeKey, kFreezeDuration, [weak, generation] {
        auto screen = weak.lock();
        if (screen && screen->freezeGeneration_ == generation) screen->unfreezeGameboard();
    });
}

void GameViewController::freezeGameboard() {
    if (auto board = gameboardView()) board->disableInteraction();
}

void GameViewController::unfreezeGameboard() {
    auto board = gameboardView();
    if (!board) return;
    // Touches come back only once the event queue is empty. Otherwise the enable waits for the
    // queue, and the generation is checked again because a turn change, a new game or the screen's
    // disappearance may happen in between.
    if (eventQueue().isQueueEmpty()) {
        board->enableInteraction();
        return;
    }
    std::weak_ptr<GameViewController> weak = self();
    const std::uint64_t generation = freezeGeneration_;
    eventQueue().executeWhenQueueIsEmpty([weak, generation] {
        auto screen = weak.lock();
        if (!screen || screen->freezeGeneration_ != generation) return;
        if (auto alive = screen->gameboardView()) alive->enableInteraction();
    });
}

bool GameViewController::isGameboardFrozen() const {
    auto board = gameboardView();
    // A screen without a board counts as not frozen.
    return board && !board->isUserInteractionEnabled();
}

// Take a phone whose board minus both tile margins is 340 wide and whose view minus two
// back-button columns is 280: the banner gets 280. On a tablet, or without a board, the wanted
// width is 360. Before the view loads, only the wanted width counts. A negative result is clamped
// to 0.
double GameViewController::bannerWidth() {
    auto board = gameboardView();
    const double wanted = ScreenTraits::isTablet() || !board ? kTabletBannerWidth
                                                              : board->bounds().size.width - 2 * TileView::margin();
    // The close button's column stays free on both sides, so the banner never hides it or takes its clicks.
    const double free = isViewLoaded() ? view()->bounds().size.width - 2 * kBackButtonSide : wanted;
    return std::max(0.0, std::min(wanted, free));
}

void GameViewController::showNotification(const std::string& message) {
    if (!notificationView_) return;
    // The screen may have turned since the last one.
    notificationView_->setWidth(bannerWidth());
    notificationView_->setMessage(message);
    notificationView_->setCenter(notificationPositionWithHeight(notificationView_->bounds().size.height));
    notificationView_->show();
}

void GameViewController::showGameNotSaved(const std::string& message) {
    // Each failed save opens its own popup.
    auto popup = std::make_shared<VLAlertView>();
    popup->setTitle(Localization::sharedInstance().localizedString("game_not_saved_title"));
    popup->setMessage(message);
    popup->setInteractiveDismissAllowed(true);
    popup->show();
}

// The banner is centered horizontally. Its center sits at kBannerY unless its top would come above
// kBannerTopMargin. A height of 40 gives 28 - 20 = 8, so it stays at 28. A height of 50 gives 28 -
// 25 = 3, below 6, so the center moves to 25 + 6 = 31. Before the view loads, x is 0.
kit::Point GameViewController::notificationPositionWithHeight(double height) const {
    const double width =
        isViewLoaded() ? const_cast<GameViewController*>(this)->view()->bounds().size.width : 0;
    const double half = roundPoints(height / 2);
    const double y = kBannerY - half < kBannerTopMargin ? half + kBannerTopMargin : kBannerY;
    return {roundPoints(width / 2), y};
}

// The banner is hidden, then parked at the view's horizontal center and halfway down to the
// board's top. Both values are taken at call time.
void GameViewController::resetNotificationView() {
    auto board = gameboardView();
    if (!notificationView_ || !board || !isViewLoaded()) return;
    const double width = view()->bounds().size.width;
    const double boardTop = board->effectiveYPostion();
    std::weak_ptr<NotificationView> banner = notificationView_;
    // The completion holds the banner weakly, so a banner released during its hide animation is
    // not moved.
    notificationView_->hideWithCompletion([banner, width, boardTop] {
        if (auto alive = banner.lock())
            alive->layer()->setPosition({roundPoints(width / 2), roundPoints(boardTop / 2)});
    });
}

// Online screens override this to end the match with the service first.
void GameViewController::endOfGame(const Player& winner) {
    endOfGameStatistics(winner);
    showGameOverScreen();
}

void GameViewController::endOfGameStatistics(const Player& winner) {
    auto current = game();
    auto analytics = Services::analytics();
    if (!current || !analytics) return;
    std::optional<std::string> level;
    std::optional<std::string> strategy;
    // The level and the opening strategy are reported only when the second player is the computer;
    // otherwise both stay empty.
    if (auto computer = std::dynamic_pointer_cast<AIPlayer>(current->player2())) {
        level = AIPlayer::levelKey(computer->level());
        if (computer->openingStrategy()) strategy = computer->openingStrategy()->name();
    }
    // A winner with playerTurn 0 is reported as player 1; any other value is reported as player 2.
    analytics->endGameWinnerAiLevelOpeningStrategy(current->mode(), winner.playerTurn() != 0 ? 2 : 1, level,
                                                   strategy);
}

void GameViewController::showGameOverScreen() {
    auto navigation = navigationController();
    if (!navigation) return;
    // One game-over screen per end: a second path while one is shown (or on its way) pushes nothing.
    if (auto shown = gameOverScreen_.lock()) {
        for (const auto& screen : navigation->viewControllers())
            if (screen == shown) return;
    }
    if (std::dynamic_pointer_cast<GameOverViewController>(navigation->topViewController())) return;
    Services::soundManager()->playVictory();
    auto gameOver = GameOverViewController::initWithGame(game());
    // The game-over screen gets this screen as its game controller.
    gameOver->setGameController(self());
    gameOverScreen_ = gameOver;
    navigation->pushViewController(gameOver, true);
}

// If the screen is released before the restart answers, the completion is never called.
void GameViewController::restart(RestartCompletion completion) {
    auto current = game();
    if (!current) return;
    std::weak_ptr<GameViewController> weak = self();
    current->restartGame([weak, completion](std::shared_ptr<Game> fresh, std::optional<kit::Error> error) {
        auto screen = weak.lock();
        if (!screen) return;
        if (error || !fresh) {
            if (completion)
                completion(error ? error
                                 : std::optional<kit::Error>(kit::Error{"velmora.game", 1, "No new game"}));
            return;
        }
        screen->takeRematch(std::move(fresh));
        if (completion) completion(std::nullopt);
    });
}

// Only one game is active at a time: the former game is deactivated first, and the fresh one is
// activated only if the former was, that is, while the screen is shown.
void GameViewController::takeRematch(std::shared_ptr<Game> fresh) {
    auto former = game();
    const bool wasActive = former && former->isActive();
    if (wasActive) former->setActive(false);
    setGame(fresh);
    if (auto board = gameboardView()) {
        board->setShouldInvertBoard(invertPlayerCardsPositions());
        board->setupWithGameboard(*fresh->gameboard());
        // Interaction is turned back on here because setGame bumped the generation, so a pending
        // unfreeze from the last turn change will do nothing.
        board->enableInteraction();
    }
    if (player1Card()) player1Card()->setPlayer(fresh->player1());
    if (player2Card()) player2Card()->setPlayer(fresh->player2());
    refreshPlayerHighlight();
    if (auto analytics = Services::analytics()) analytics->newGameRematch(fresh->mode(), true);
    refreshColors();
    refreshLayout();
    if (wasActive) fresh->setActive(true);
}

// The tapped button shows a spinner until the restart answers. An error opens an error popup and
// leaves the game-over popup open; success closes it.
void GameViewController::playAgainTappedAtIndex(GameOverAlertView& alert, std::size_t index) {
    Services::soundManager()->playStart();
    alert.setLoadingAtIndex(true, index);
    std::weak_ptr<GameOverAlertView> weakAlert =
        std::static_pointer_cast<GameOverAlertView>(alert.shared_from_this());
    restart([weakAlert, index](std::optional<kit::Error> error) {
        auto popup = weakAlert.lock();
        if (popup) popup->setLoadingAtIndex(false, index);
        if (error)
            ErrorAlertView::show(error);
        else if (popup)
            popup->dismiss();
    });
}

// This screen only closes the popup; the online screen overrides this to send a request.
void GameViewController::sendFriendRequestTappedAtIndex(GameOverAlertView& alert, std::size_t /*index*/) {
    alert.dismiss();
}

void GameViewController::replayButtonTappedAtIndex(GameOverAlertView& alert, std::size_t /*index*/) {
    alert.hide();
    // The popup comes back when the replay screen closes.
    auto popup = std::static_pointer_cast<VLAlertView>(alert.shared_from_this());
    if (auto replay = GameOverHelper::replayScreenForGame(popup, game())) {
        if (auto navigation = navigationController()) navigation->presentViewController(replay, true);
    }
}

// The popup is hidden and this game screen is popped, going back to the screen before it.
void GameViewController::backToMenuButtonTappedAtIndex(GameOverAlertView& alert, std::size_t /*index*/) {
    alert.hide();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void GameViewController::didForfeitGame() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

} // namespace velmora
