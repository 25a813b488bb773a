/*
 * Runs the screen shown after a game ends. It makes one button for each action GameOverHelper
 * lists for the game, stacks the buttons in a column, puts rating scores on the two player cards
 * of an online game, and runs the fade transitions. A tap is looked up by index in buttonTypes_,
 * which is fixed in viewDidLoad. Online actions reach the match through OnlineGameOverQuestions,
 * found by a dynamic cast of the game. Callbacks hold weak pointers to the screen and to the
 * pressed button, so results that arrive late are ignored once either is gone.
 */
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/gameover/RemoveGameAlertView.h"

#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "game_screen/gameover/GameOverPlayerCard.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "game_screen/screens/GameViewController.h"
#include "game_screen/screens/ScreenRounding.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/Button.h"
#include "kit/views/EscapeHandlerView.h"
#include "kit/views/NavigationController.h"
#include "kit/views/Screen.h"
#include "kit/views/TapGestureRecognizer.h"
#include "ui/animation/VLAnimation.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr double kButtonPopScale = 0.96;

// Only the two landscape orientations count. Every other orientation value returns false.
bool isLandscape() {
    const auto orientation = kit::Screen::sharedInstance().orientation();
    return orientation == kit::Orientation::LandscapeLeft || orientation == kit::Orientation::LandscapeRight;
}

} // namespace

// The game is set after construction so that setGame can also set the end title.
std::shared_ptr<GameOverViewController> GameOverViewController::initWithGame(std::shared_ptr<Game> game) {
    auto screen = std::make_shared<GameOverViewController>();
    screen->setGame(std::move(game));
    return screen;
}

std::shared_ptr<Game> GameOverViewController::game() const {
    // The base game is cast without a check. It holds a Game when it was stored through setGame.
    return std::static_pointer_cast<Game>(baseGame());
}

void GameOverViewController::setGame(std::shared_ptr<Game> game) {
    setBaseGame(std::move(game));
    refreshTexts();
}

void GameOverViewController::refreshTexts() {
    VLPlayersViewController::refreshTexts();
    // With no game, the title stays as the base class left it.
    if (auto finished = game()) setTitle(GameEndTitle::endTitle(*finished));
}

OnlineGameOverQuestions* GameOverViewController::onlineGame() const {
    auto finished = game();
    // The result is null both when there is no game and when the game has no online side.
    return finished ? dynamic_cast<OnlineGameOverQuestions*>(finished.get()) : nullptr;
}

bool GameOverViewController::isCurrentPlayerCreator() const {
    const auto* online = onlineGame();
    // A game with no online side counts the local player as creator, so invertPlayerCardsPositions
    // leaves the cards in place.
    return !online || online->isCurrentPlayerCreator();
}

void GameOverViewController::refreshScores() {
    const auto* online = onlineGame();
    for (int number : {1, 2}) {
        auto* playerCard = card(number);
        if (!playerCard) continue;
        auto player = playerCard->player();
        // A card gets a score only for an online game and a card that has a player. Otherwise it
        // gets nullopt and keeps the plain layout.
        playerCard->setScore(online && player ? online->eloScoreOfPlayer(*player) : std::nullopt);
    }
}

std::shared_ptr<BasePlayerCard> GameOverViewController::makePlayerCard() const {
    return std::make_shared<GameOverPlayerCard>();
}

GameOverPlayerCard* GameOverViewController::card(int number) const {
    // Any number other than 1 gives the second card. The static cast relies on makePlayerCard
    // creating GameOverPlayerCard objects.
    return static_cast<GameOverPlayerCard*>(number == 1 ? player1Card().get() : player2Card().get());
}

void GameOverViewController::viewDidLoad() {
    VLPlayersViewController::viewDidLoad();
    // Left through its buttons, or with the back keys as "Back to menu" does.
    if (backButton()) backButton()->removeFromSuperview();
    setBackButton(nullptr);

    // The escape key dismisses the screen. The handler holds a weak pointer because the screen
    // owns the container, and a strong one would form a cycle.
    auto container = std::make_shared<kit::EscapeHandlerView>();
    std::weak_ptr<GameOverViewController> screen =
        std::static_pointer_cast<GameOverViewController>(shared_from_this());
    container->setEscapeHandler([screen] {
        if (auto shown = screen.lock()) shown->dismiss();
    });
    buttonsContainer_ = container;
    setCenterView(buttonsContainer_);
    view()->addSubview(buttonsContainer_);

    auto finished = game();
    // The actions are fixed now: a later change of what decides the list never changes a button's action.
    buttonTypes_ = finished ? GameOverHelper::typesForGameFromGameList(*finished, false)
                            : std::vector<GameOverButtonType>{};
    auto style = StyleSheet::sharedInstance();
    std::weak_ptr<GameOverViewController> weak =
        std::static_pointer_cast<GameOverViewController>(shared_from_this());
    for (std::size_t index = 0; index < buttonTypes_.size(); ++index) {
        auto button = std::make_shared<VLIconButton>();
        // A type with no title gets an empty title.
        button->setTitle(GameOverHelper::titleForType(buttonTypes_[index]).value_or(std::string()));
        button->setTextColor(style->textColor());
        button->setSize(VLIconButtonSizeMedium);
        button->setIconImage(
            GameOverHelper::iconForButtonTypeColor(buttonTypes_[index], style->player1Color()));
        // The index is captured, not the type. buttonTappedAtIndex looks the type up in
        // buttonTypes_, and the two vectors are filled in the same order.
        button->addAction(kit::ControlEventTouchUpInside, [weak, index](kit::Control&) {
            if (auto screen = weak.lock()) screen->buttonTappedAtIndex(index);
        });
        buttonsContainer_->addSubview(button);
        buttons_.push_back(button);
    }
    // Scores are set before the first layout so the cards can place their rating labels.
    refreshScores();
    // A tap on the container of either card toggles both cards through tap().
    for (const auto& playerCard : {player1Card(), player2Card()}) {
        playerCard->setUserInteractionEnabled(true);
        playerCard->container()->addGestureRecognizer(
            std::make_shared<kit::TapGestureRecognizer>([weak](auto&) {
                if (auto screen = weak.lock()) screen->tap();
            }));
    }
}

void GameOverViewController::refreshLayout() {
    // The buttons are sized first so the container has its bounds. refreshCenterView reads those
    // bounds to place the container.
    refreshButtons();
    VLPlayersViewController::refreshLayout();
}

void GameOverViewController::refreshButtons() {
    if (!buttonsContainer_) return;
    const double height = VLIconButton::defaultHeight(VLIconButtonSizeMedium);
    const double count = static_cast<double>(buttons_.size());
    // Height of the column. Three buttons 50 high with 16 spacing give 150 + 32 = 182. No buttons
    // give 0, because max clamps the spacing term.
    const double column = count * height + std::max(0.0, count - 1) * kButtonSpacing;
    double width = 0;
    double x = 0;
    double y = 0;
    // On a tablet the container is a square the size of the board, and buttons of a fixed width
    // are centred in it both ways.
    if (ScreenTraits::isTablet()) {
        auto controller = gameController();
        double side = 0;
        if (controller && controller->gameboardView()) side = controller->gameboardView()->bounds().width();
        // With no board width, the fallback is the shorter screen side minus 40. For example 768
        // gives 728.
        if (side <= 0) side = std::min(ScreenTraits::size().width, ScreenTraits::size().height) - 2 * 20;
        buttonsContainer_->setBounds({0, 0, side, side});
        width = kTabletButtonWidth;
        x = roundPoints((side - width) / 2);
        y = roundPoints((side - column) / 2);
    } else {
        const kit::Size screen = ScreenTraits::size();
        // On a phone the buttons span the shorter screen side minus 32. The container wraps the
        // column exactly, so x and y start at 0.
        width = std::min(screen.width, screen.height) - 32;
        buttonsContainer_->setBounds({0, 0, width, column});
    }
    for (const auto& button : buttons_) {
        button->setFrame({x, y, width, height});
        y += height + kButtonSpacing;
    }
}

void GameOverViewController::refreshCenterView() {
    // Only phone portrait gets its own placement. Tablets, landscape, or a missing container use
    // the base placement.
    if (ScreenTraits::isTablet() || isLandscape() || !buttonsContainer_) {
        VLPlayersViewController::refreshCenterView();
        return;
    }
    const kit::Size own = buttonsContainer_->bounds().size;
    const kit::Size whole = view()->bounds().size;
    const double titleHeight = title() ? kTitledCardsTop : 0;
    // The height left after the title, the player image and the buttons is split into three gaps,
    // and the buttons sit one gap above the bottom. Example with no title and an image size of
    // 100: (800 − 100 − 182) / 3 is about 173, so the container's top is near 445.
    const double gap =
        roundPoints((whole.height - titleHeight - BasePlayerCard::playerImageSize() - own.height) / 3);
    buttonsContainer_->setFrame(
        {{roundPoints((whole.width - own.width) / 2), whole.height - own.height - gap}, own});
}

std::optional<TransitionInfo>
GameOverViewController::willTransitionForward(bool incoming, double duration,
                                              const std::optional<TransitionInfo>& info) {
    // The outgoing side of a forward transition does nothing here.
    if (!incoming) return std::nullopt;
    // Scores and layout are refreshed, and the cards laid out, before their images start moving
    // from the positions the game screen handed over.
    refreshScores();
    refreshLayout();
    for (int number : {1, 2})
        card(number)->layoutIfNeeded();
    view()->setBackgroundColor(kit::Color::clear());
    // Buttons and scores stay hidden until didTransitionForward brings them in.
    prepareButtonsForAnimation();
    for (int number : {1, 2}) {
        card(number)->hideScoreAnimated(false);
        card(number)->hidePlaysLeftViewAnimated(true);
    }
    // The flight from the game screen's avatars needs both positions. Otherwise each card's image
    // only bounces.
    if (info && info->playerImage1Position && info->playerImage2Position) {
        auto ringed = info->isPlayerImage1Highlighted.value_or(false) ? card(1) : card(2);
        ringed->setHighlightImageAnimated(true, false);
        for (int number : {1, 2})
            card(number)->setHighlightImage(false);
        card(1)->animateContentFromImagePositionWithDuration(*info->playerImage1Position, duration);
        card(2)->animateContentFromImagePositionWithDuration(*info->playerImage2Position, duration);
    } else {
        for (int number : {1, 2})
            card(number)->animateImageWithBounce();
    }
    return std::nullopt;
}

void GameOverViewController::didTransitionForward(bool incoming) {
    if (!incoming) return;
    // The clear background set for the transition is replaced only when the style sheet has a
    // colour.
    if (auto background = StyleSheet::sharedInstance()->backgroundColor()) view()->setBackgroundColor(*background);
    animateButtons();
    for (int number : {1, 2})
        card(number)->showScoreAnimated(true);
    std::weak_ptr<GameOverViewController> weak =
        std::static_pointer_cast<GameOverViewController>(shared_from_this());
    // After kToggleDelay (0.65 s) both cards switch their rating content. A screen that is already
    // gone skips this.
    kit::dispatchAfter(kToggleDelay, [weak] {
        if (auto screen = weak.lock()) {
            for (int number : {1, 2})
                screen->card(number)->toggleContent();
        }
    });
}

std::optional<TransitionInfo>
GameOverViewController::willTransitionBack(bool incoming, double duration,
                                           const std::optional<TransitionInfo>& /*info*/) {
    if (incoming) return std::nullopt;
    // Everything fades out over half the duration. The container is checked because it is null
    // before viewDidLoad.
    kit::View::animate(duration / 2, [this] {
        for (const auto& view : {static_cast<std::shared_ptr<kit::View>>(player1Card()),
                                 static_cast<std::shared_ptr<kit::View>>(player2Card()), buttonsContainer_})
            if (view) view->setAlpha(0);
    });
    return std::nullopt;
}

void GameOverViewController::prepareButtonsForAnimation() {
    for (const auto& button : buttons_)
        button->layer()->setOpacity(0);
}

void GameOverViewController::animateButtons() {
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        buttons_[index]->layer()->setOpacity(1);
        // Each button starts kButtonPopDelay later than the one before, so the third starts at
        // 0.16 s. Each uses a scale ratio of 0.96.
        buttons_[index]->layer()->addAnimation(VLAnimation::standardAppearanceAnimationAfterDelayScaleRatio(
            index * kButtonPopDelay, kButtonPopScale));
    }
}

void GameOverViewController::tap() {
    for (int number : {1, 2})
        card(number)->toggleContent();
}

void GameOverViewController::buttonTappedAtIndex(std::size_t index) {
    // Both vectors are checked, so an out-of-range index does nothing.
    if (index >= buttonTypes_.size() || index >= buttons_.size()) return;
    switch (buttonTypes_[index]) {
    case GameOverButtonTypePlayAgain:
        playAgain(*buttons_[index]);
        break;
    case GameOverButtonTypeBackToMenu:
        dismiss();
        break;
    case GameOverButtonTypeRemove:
        removeGame(*buttons_[index]);
        break;
    case GameOverButtonTypeWatchReplay:
        // If no replay screen is returned, nothing is presented.
        if (auto replay = GameOverHelper::replayScreenForGame({}, game())) {
            if (auto navigation = navigationController()) navigation->presentViewController(replay, true);
        }
        break;
    case GameOverButtonTypeSendFriendRequest:
        sendFriendRequest();
        break;
    case GameOverButtonTypeForfeit:
        forfeit(*buttons_[index]);
        break;
    }
}

void GameOverViewController::playAgain(VLIconButton& button) {
    auto controller = gameController();
    // Without a game controller, neither the sound nor the spinner starts.
    if (!controller) return;
    Services::soundManager()->playStart();
    button.setLoading(true);
    std::weak_ptr<GameOverViewController> weak =
        std::static_pointer_cast<GameOverViewController>(shared_from_this());
    std::weak_ptr<VLIconButton> weakButton =
        std::static_pointer_cast<VLIconButton>(button.shared_from_this());
    // When the restart finishes, this screen is popped whatever the result. The spinner stops and
    // the optional error goes to ErrorAlertView::show.
    controller->restart([weak, weakButton](std::optional<kit::Error> error) {
        auto screen = weak.lock();
        if (screen && screen->navigationController())
            screen->navigationController()->popViewControllerAnimated(true);
        if (auto spinning = weakButton.lock()) spinning->setLoading(false);
        ErrorAlertView::show(error);
    });
}

void GameOverViewController::sendFriendRequest() {
    auto finished = game();
    auto composer = finished ? GameOverHelper::friendRequestComposerForGame(*finished) : nullptr;
    auto navigation = navigationController();
    if (composer && navigation) navigation->presentViewController(composer, true);
}

void GameOverViewController::removeGame(VLIconButton& button) {
    // Asked first: the game and its replay go for good.
    std::weak_ptr<GameOverViewController> weak =
        std::static_pointer_cast<GameOverViewController>(shared_from_this());
    std::weak_ptr<VLIconButton> weakButton = std::static_pointer_cast<VLIconButton>(button.shared_from_this());
    RemoveGameAlertView::ask(game(), [weak, weakButton] {
        auto screen = weak.lock();
        auto pressed = weakButton.lock();
        // The confirmed removal runs only if both the screen and the pressed button still exist.
        if (screen && pressed) screen->removeGameConfirmed(*pressed);
    });
}

void GameOverViewController::removeGameConfirmed(VLIconButton& button) {
    // An online game is removed remotely, with a spinner, and the screen closes only on success. A
    // local game is deleted from the store and the screen closes at once.
    if (auto* online = onlineGame()) {
        button.setLoading(true);
        online->remove(dismissOnSuccess(button));
        return;
    }
    if (auto finished = game()) Services::gameStore()->deleteGame(finished);
    dismiss();
}

void GameOverViewController::forfeit(VLIconButton& button) {
    auto* online = onlineGame();
    // Forfeit applies only to an online game. Otherwise the tap does nothing.
    if (!online) return;
    button.setLoading(true);
    online->forfeit(dismissOnSuccess(button));
}

OnlineGameOverQuestions::ErrorCallback GameOverViewController::dismissOnSuccess(VLIconButton& button) {
    std::weak_ptr<GameOverViewController> weak =
        std::static_pointer_cast<GameOverViewController>(shared_from_this());
    std::weak_ptr<VLIconButton> weakButton =
        std::static_pointer_cast<VLIconButton>(button.shared_from_this());
    // A failed match action keeps the screen, its button usable again.
    return [weak, weakButton](std::optional<kit::Error> error) {
        // The spinner stops and the error is reported whether or not the action succeeded.
        if (auto spinning = weakButton.lock()) spinning->setLoading(false);
        ErrorAlertView::show(error);
        if (error) return;
        if (auto screen = weak.lock()) screen->dismiss();
    };
}

void GameOverViewController::dismiss() {
    // The back sound plays even when there is no navigation controller.
    Services::soundManager()->playBack();
    auto navigation = navigationController();
    if (!navigation) return;
    // Back to the screen the game was opened from: the nearest one below that is not a game's.
    const auto& stack = navigation->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // Every VLPlayersViewController is skipped. For a stack of menu, game and game over, the
        // pop goes to the menu.
        if (dynamic_cast<VLPlayersViewController*>(it->get())) continue;
        navigation->popToViewController(*it, true);
        return;
    }
    // If every screen on the stack is skipped, only this screen is popped.
    navigation->popViewControllerAnimated(true);
}

} // namespace velmora
