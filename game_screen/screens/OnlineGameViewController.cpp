/*
 * Extends the game screen for matches played through an online service. It adds a list button,
 * plus a second one for landscape on short phones, that opens a game-over popup for the match in
 * progress. It adds a label shown while a turn waits to be sent, and observers, held from
 * viewWillAppear to viewDidDisappear, for updates and send trouble on this match. A local end
 * first asks the service to end the match; only then are statistics recorded and the game-over
 * screen opened, with a retry popup on failure. A match found finished by an update opens the
 * game-over screen directly.
 */
#include "game_screen/screens/OnlineGameViewController.h"

#include "core/game/GameRuler.h"
#include "core/game/Player.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/cards/OnlinePlayerCard.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "game_screen/screens/EndMatchAlertView.h"
#include "game_screen/screens/OnlineMatchGame.h"
#include "kit/foundation/Log.h"
#include "core/services/Localization.h"
#include "kit/views/Button.h"
#include "kit/views/Label.h"
#include "kit/views/NavigationController.h"
#include "kit/views/Screen.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// Tablets never get the landscape button; a phone gets it when its longer portrait side is under
// kShortPhoneHeight. The max makes the answer independent of which side is reported as width.
bool hasLandscapeListButton() {
    const auto& profile = kit::Screen::sharedInstance().profile();
    if (profile.idiom == kit::Idiom::Tablet) return false;
    const kit::Size size = profile.portraitSize;
    return std::max(size.width, size.height) < OnlineGameViewController::kShortPhoneHeight;
}

} // namespace

std::shared_ptr<OnlineGameViewController> OnlineGameViewController::initWithGame(std::shared_ptr<Game> game) {
    auto screen = std::make_shared<OnlineGameViewController>();
    screen->setGame(std::move(game));
    return screen;
}

// Like self in the base screen, this needs the screen to be owned by a shared_ptr.
std::shared_ptr<OnlineGameViewController> OnlineGameViewController::onlineSelf() {
    return std::static_pointer_cast<OnlineGameViewController>(shared_from_this());
}

// The result is null without a game, or when the game is not an OnlineMatchGame. The pointer stays
// valid only while the screen holds that game.
OnlineMatchGame* OnlineGameViewController::onlineGame() const {
    auto current = game();
    return current ? dynamic_cast<OnlineMatchGame*>(current.get()) : nullptr;
}

// A game that is not an OnlineGameOverQuestions counts as created by the current player.
bool OnlineGameViewController::isCurrentPlayerCreator() const {
    auto current = game();
    const auto* questions = current ? dynamic_cast<const OnlineGameOverQuestions*>(current.get()) : nullptr;
    return !questions || questions->isCurrentPlayerCreator();
}

// List buttons -----------------------------------------------------------------------------------------

std::shared_ptr<kit::Button> OnlineGameViewController::makeListButton() {
    // Each button starts transparent and appears only after the arrival transition. Its action
    // holds the screen weakly.
    auto button = std::make_shared<kit::Button>();
    button->setImage(Icons::iconNamedTint("list-icon", StyleSheet::sharedInstance()->textColor()));
    button->setAlpha(0);
    std::weak_ptr<OnlineGameViewController> weak = onlineSelf();
    button->addAction(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->gamecenterButtonTapped();
    });
    view()->addSubview(button);
    return button;
}

void OnlineGameViewController::viewDidLoad() {
    GameViewController::viewDidLoad();
    gamecenterButton_ = makeListButton();
    if (hasLandscapeListButton()) landscapeGamecenterButton_ = makeListButton();
    waitingToSendLabel_ = std::make_shared<kit::Label>();
    waitingToSendLabel_->setTextAlignment(kit::TextAlignment::Center);
    // Two lines: a long translation on a small phone is read whole rather than cut.
    waitingToSendLabel_->setNumberOfLines(2);
    // Tablets get size 18 and phones 13. If the font is missing, the label keeps its default.
    // Without a secondary text color, the color falls back to gray.
    if (auto font = Fonts::textFontWithSize(ScreenTraits::isTablet() ? 18 : 13)) waitingToSendLabel_->setFont(*font);
    waitingToSendLabel_->setTextColor(StyleSheet::sharedInstance()->secondaryTextColor().value_or(kit::Color::gray(0.4)));
    view()->addSubview(waitingToSendLabel_);
    // This sets the label's initial state: hidden unless a turn is already waiting to be sent.
    refreshWaitingToSend();
}

void OnlineGameViewController::viewDidLayoutSubviews() {
    GameViewController::viewDidLayoutSubviews();
    auto back = backButton();
    // Layout depends on the back button's frame, so nothing is placed without it.
    if (!back || !gamecenterButton_) return;
    // Take a back button at x 8, 44 wide, in a view 375 wide: the list button goes at x 375 - 8 -
    // 44 = 323. The label starts at 52 and is 375 - 104 = 271 wide, clamped at 0 on a very narrow
    // view.
    const kit::Rect frame = back->frame();
    const kit::Size size = view()->bounds().size;
    // The back button's mirror image in the top right corner; the landscape one bottom left, beside
    // the cards of a short phone.
    gamecenterButton_->setFrame(
        {size.width - frame.x() - frame.width(), frame.y(), frame.width(), frame.height()});
    // Between the back and list buttons, where the banner also shows.
    if (waitingToSendLabel_) {
        const double left = frame.x() + frame.width();
        waitingToSendLabel_->setFrame({left, frame.y(), std::max(0.0, size.width - 2 * left), frame.height()});
    }
    if (landscapeGamecenterButton_)
        landscapeGamecenterButton_->setFrame(
            {0, size.height - frame.height(), frame.width(), frame.height()});
}

void OnlineGameViewController::refreshColors() {
    GameViewController::refreshColors();
    auto icon = Icons::iconNamedTint("list-icon", StyleSheet::sharedInstance()->textColor());
    // Both list buttons are retinted with the current text color.
    for (const auto& button : {gamecenterButton_, landscapeGamecenterButton_})
        if (button) button->setImage(icon);
    if (waitingToSendLabel_) waitingToSendLabel_->setTextColor(StyleSheet::sharedInstance()->secondaryTextColor().value_or(kit::Color::gray(0.4)));
}

void OnlineGameViewController::refreshGamecenterButtonsWithOrientationAnimated(kit::Orientation orientation,
                                                                               bool /*animated*/) {
    // Before the arrival transition the buttons stay transparent. The animated argument is
    // ignored.
    if (!arrived_ || !gamecenterButton_) return;
    // Always faded: the list button changes corner with the interface as it turns.
    std::weak_ptr<OnlineGameViewController> weak = onlineSelf();
    kit::View::animate(kListButtonsFadeDuration, [weak, orientation] {
        auto screen = weak.lock();
        if (!screen) return;
        auto landscape = screen->landscapeGamecenterButton_;
        const bool portrait = kit::isPortrait(orientation);
        // Without a landscape button, the top list button shows in every orientation. With one,
        // portrait shows the top button and landscape shows the bottom-left one.
        screen->gamecenterButton_->setAlpha(!landscape || portrait ? 1 : 0);
        if (landscape) landscape->setAlpha(portrait ? 0 : 1);
    });
}

void OnlineGameViewController::didTransitionForward(bool incoming) {
    GameViewController::didTransitionForward(incoming);
    if (!incoming) return;
    // arrived_ is set first so that this call passes the guard and fades the buttons in.
    arrived_ = true;
    refreshGamecenterButtonsWithOrientationAnimated(kit::Screen::sharedInstance().orientation(), true);
}

void OnlineGameViewController::willRotateToInterfaceOrientationDuration(kit::Orientation to,
                                                                        double duration) {
    GameViewController::willRotateToInterfaceOrientationDuration(to, duration);
    // The target orientation is used, so the buttons fade while the interface turns.
    refreshGamecenterButtonsWithOrientationAnimated(to, true);
}

void OnlineGameViewController::gamecenterButtonTapped() {
    if (auto popup = inTurnGameOverAlertView()) popup->show();
}

const std::shared_ptr<GameOverAlertView>& OnlineGameViewController::inTurnGameOverAlertView() {
    // The popup is built on first use and released in alertViewDidDismiss, so the next tap builds
    // a fresh one from the current game. The screen acts as both its game-over delegate and its
    // alert delegate.
    if (!inTurnGameOverAlertView_) {
        inTurnGameOverAlertView_ = GameOverAlertView::initWithGameFromGameList(game(), false);
        inTurnGameOverAlertView_->setGameOverDelegate(onlineSelf());
        inTurnGameOverAlertView_->setDelegate(onlineSelf());
        inTurnGameOverAlertView_->setInteractiveDismissAllowed(true);
    }
    return inTurnGameOverAlertView_;
}

void OnlineGameViewController::sendFriendRequestTappedAtIndex(GameOverAlertView& alert, std::size_t index) {
    // For a game that is not an online match, the base behavior only closes the popup.
    auto* online = alert.game() ? dynamic_cast<OnlineMatchGame*>(alert.game().get()) : nullptr;
    if (!online) return GameViewController::sendFriendRequestTappedAtIndex(alert, index);
    alert.hide();
    auto composer = online->friendRequestComposer();
    auto navigation = navigationController();
    // Our composer closes itself once it is done.
    if (composer && navigation) navigation->presentViewController(composer, true);
}

void OnlineGameViewController::alertViewDidDismiss(VLAlertView& alert) {
    // Both popups are cached. Clearing them here lets the next tap, or the next failed end, build
    // a new one.
    if (&alert == inTurnGameOverAlertView_.get()) inTurnGameOverAlertView_.reset();
    if (&alert == endMatchAlert_.get()) endMatchAlert_.reset();
}

// Notifications ----------------------------------------------------------------------------------------

void OnlineGameViewController::viewWillAppear(bool animated) {
    GameViewController::viewWillAppear(animated);
    std::weak_ptr<OnlineGameViewController> weak = onlineSelf();
    // Both observers take any sender; isThisGame filters out other matches. Assigning a new
    // observation replaces the one from the last appearance.
    updateObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        OnlineMatchGame::kDidUpdateNotification, nullptr, [weak](const kit::Notification& notification) {
            if (auto screen = weak.lock()) screen->didUpdateGame(notification);
        });
    sendObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        OnlineMatchGame::kSendNotification, nullptr, [weak](const kit::Notification& notification) {
            if (auto screen = weak.lock()) screen->didMeetSendTrouble(notification);
        });
    refreshWaitingToSend();
}

void OnlineGameViewController::viewDidDisappear(bool animated) {
    GameViewController::viewDidDisappear(animated);
    updateObservation_.reset();
    sendObservation_.reset();
}

// The end ------------------------------------------------------------------------------------------------

void OnlineGameViewController::endOfGame(const Player& winner) {
    auto current = game();
    // The winner is kept, as the game's own player object, until the service confirms the end,
    // because statistics are recorded only then. A playerTurn of 0 means player 1.
    if (current) pendingWinner_ = winner.playerTurn() == 0 ? current->player1() : current->player2();
    endMatch([weak = std::weak_ptr<OnlineGameViewController>(onlineSelf())](bool ended) {
        auto screen = weak.lock();
        if (screen && !ended) screen->offerRetry();
    });
}

void OnlineGameViewController::endMatch(std::function<void(bool ended)> answer) {
    auto* online = onlineGame();
    // A call while another end is pending returns at once, and its answer is never called.
    if (!online || endingMatch_) return;
    endingMatch_ = true;
    std::weak_ptr<OnlineGameViewController> weak = onlineSelf();
    online->endWithCompletion([weak, answer](std::optional<kit::Error> error) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->endingMatch_ = false;
        // On failure the flag is cleared so that a retry can run, and pendingWinner_ is kept so
        // that the retry still records the winner.
        if (error) {
            kit::logError("OnlineGameViewController: the match could not be ended: " + error->message);
            return answer(false);
        }
        // The winner is reported once and then cleared, so a later successful end does not report
        // again.
        if (auto winner = screen->pendingWinner_) screen->endOfGameStatistics(*winner);
        screen->pendingWinner_.reset();
        screen->showGameOverScreen();
        answer(true);
    });
}

// Until the service has ended the match the game is over here only: the player may try again.
void OnlineGameViewController::offerRetry() {
    // Only one retry popup exists at a time. It is cleared when dismissed.
    if (endMatchAlert_) return;
    auto* online = onlineGame();
    std::weak_ptr<OnlineGameViewController> weak = onlineSelf();
    // The popup's retry runs endMatch with the popup's own answer: success closes the popup and
    // the game-over screen opens, while failure leaves it open.
    endMatchAlert_ = EndMatchAlertView::make(online ? online->opponentPlayer() : nullptr,
                                             [weak](std::function<void(bool)> answer) {
                                                 if (auto screen = weak.lock()) screen->endMatch(answer);
                                             });
    endMatchAlert_->setDelegate(onlineSelf());
    endMatchAlert_->show();
}

bool OnlineGameViewController::isThisGame(const kit::Notification& notification) const {
    auto* online = onlineGame();
    // The sender is taken as a BaseGame. Matching is by match ID, so another object holding the
    // same match also counts.
    const auto* sender = static_cast<const BaseGame*>(notification.sender);
    const auto* updated = sender ? dynamic_cast<const OnlineMatchGame*>(sender) : nullptr;
    return online && updated && updated->matchID() == online->matchID();
}

void OnlineGameViewController::didMeetSendTrouble(const kit::Notification& notification) {
    if (!isThisGame(notification)) return;
    auto message = notification.userInfo.find(OnlineMatchGame::kMessageKey);
    // An empty or missing message shows no banner, but the waiting label is still refreshed.
    if (message != notification.userInfo.end() && !message->second.asString().empty())
        showNotification(message->second.asString());
    refreshWaitingToSend();
}

void OnlineGameViewController::showRefusal(const std::string& message) {
    auto* online = onlineGame();
    // While the service is unreachable, any refusal is replaced by the message that online play is
    // not available.
    if (!online || !online->isServiceUnreachable()) return showNotification(message);
    showNotification(Localization::sharedInstance().localizedString("online_error_not_available"));
}

void OnlineGameViewController::refreshWaitingToSend() {
    auto* online = onlineGame();
    if (!waitingToSendLabel_) return;
    // When nothing waits to be sent, the label is emptied and hidden.
    const bool waiting = online && online->isWaitingToSend();
    waitingToSendLabel_->setText(waiting ? Localization::sharedInstance().localizedString("online_waiting_to_send")
                                         : std::string());
    waitingToSendLabel_->setHidden(!waiting);
}

// Each update of this match refreshes the label, cards, highlight and marks. If the update
// finishes the game, the in-turn popup is dismissed and the game-over screen is pushed.
void OnlineGameViewController::didUpdateGame(const kit::Notification& notification) {
    auto current = game();
    if (!current || !isThisGame(notification)) return;
    refreshWaitingToSend();
    refreshPlayerCards();
    refreshPlayerHighlight();
    refreshJustPlayed();
    auto ruler = std::dynamic_pointer_cast<GameRuler>(current->ruler());
    if (!ruler || !ruler->isGameFinished()) return;
    if (inTurnGameOverAlertView_) inTurnGameOverAlertView_->dismiss();
    pushGameOverScreen();
}

std::shared_ptr<BasePlayerCard> OnlineGameViewController::makePlayerCard() const {
    auto card = std::make_shared<OnlinePlayerCard>();
    // Cards on this screen use the full size, not the small one.
    card->setSmall(false);
    return card;
}

// An automatic opponent who joined since the screen opened has a name, initials and photo now.
void OnlineGameViewController::refreshPlayerCards() {
    auto current = game();
    // Each card takes its player's title, short title and image name. Online cards also reload
    // their picture.
    for (const auto& [card, player] :
         {std::pair{player1Card(), current->player1()}, std::pair{player2Card(), current->player2()}}) {
        if (!card || !player) continue;
        card->setTitle(player->title());
        card->playerImage()->setName(player->shortTitle());
        card->playerImage()->setImageName(player->imageName());
        if (auto* online = dynamic_cast<OnlinePlayerCard*>(card.get())) online->refreshPicture();
    }
}

// The match ended elsewhere: the game-over screen opens without sound or statistics, once.
void OnlineGameViewController::pushGameOverScreen() {
    auto navigation = navigationController();
    if (!navigation) return;
    // Any game-over screen already in the stack, not only one pushed by this screen, blocks the
    // push.
    for (const auto& screen : navigation->viewControllers())
        if (std::dynamic_pointer_cast<GameOverViewController>(screen)) return;
    auto gameOver = GameOverViewController::initWithGame(game());
    gameOver->setGameController(onlineSelf());
    navigation->pushViewController(gameOver, true);
}

} // namespace velmora
