/*
 * Shared behaviour for screens that show a game board between two player cards. The screen stays
 * awake while visible, follows the ruler's turn notifications to move the highlight between cards,
 * and maps extra-play counts from a card onto the board. observeTurns runs on appearance, and
 * again when a new game is set while the observers are active. The observer tokens are dropped on
 * disappearance. A forward exit hides the cards and hands on the avatar centres. An entry flies
 * the avatars in from handed positions or bounces them, and didShowAnimation then restores the
 * background, the info and the highlight.
 */
#include "game_screen/screens/BaseGameViewController.h"

#include "core/game/BaseGame.h"
#include "core/game/BaseGameRuler.h"
#include "core/game/ExtraPlayQueue.h"
#include "core/game/GameNotifications.h"
#include "core/game/Player.h"
#include "core/services/Services.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/host/Application.h"
#include "kit/views/Button.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

void BaseGameViewController::viewDidLoad() {
    VLPlayersViewController::viewDidLoad();
    // The back button stays invisible until willShowAnimationWithDurationInfo fades it in.
    if (backButton()) backButton()->setAlpha(0);
}

void BaseGameViewController::viewWillAppear(bool animated) {
    VLPlayersViewController::viewWillAppear(animated);
    // The idle timer is off only while the screen is visible. viewDidDisappear turns it back on.
    kit::Application::sharedInstance().setIdleTimerDisabled(true);
    observeTurns();
}

void BaseGameViewController::viewDidDisappear(bool animated) {
    VLPlayersViewController::viewDidDisappear(animated);
    kit::Application::sharedInstance().setIdleTimerDisabled(false);
    turnWillChange_.reset();
    turnDidChange_.reset();
}

void BaseGameViewController::observeTurns() {
    // Both tokens are reset first, so repeated calls never register a second pair of observers.
    turnWillChange_.reset();
    turnDidChange_.reset();
    auto rulerOfGame = ruler();
    if (!rulerOfGame) return;
    // Only this screen's own ruler: a stored game still thinking elsewhere must never move this screen.
    const void* sender = static_cast<const BaseGameRuler*>(rulerOfGame.get());
    // The observers hold a weak pointer, so a registration that outlives the screen does nothing.
    std::weak_ptr<BaseGameViewController> weak =
        std::static_pointer_cast<BaseGameViewController>(shared_from_this());
    auto& center = kit::NotificationCenter::sharedInstance();
    turnWillChange_ =
        center.addObserver(GameNotifications::playerTurnWillChange, sender, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->playerTurnWillChanged();
        });
    turnDidChange_ = center.addObserver(GameNotifications::playerTurnDidChange, sender, [weak](const auto&) {
        if (auto screen = weak.lock()) screen->playerTurnChanged();
    });
}

void BaseGameViewController::didRotateFromInterfaceOrientation(kit::Orientation from) {
    VLPlayersViewController::didRotateFromInterfaceOrientation(from);
    if (gameboardView_ && isViewLoaded()) view()->bringSubviewToFront(gameboardView_.get());
    refreshLayout();
}

void BaseGameViewController::refreshColors() {
    VLPlayersViewController::refreshColors();
    if (gameboardView_) gameboardView_->refreshColors();
}

void BaseGameViewController::setBaseGame(std::shared_ptr<BaseGame> game) {
    VLPlayersViewController::setBaseGame(std::move(game));
    // The screen becomes the delegate of the new game's ruler.
    if (auto rulerOfGame = ruler())
        rulerOfGame->setDelegate(std::static_pointer_cast<BaseGameViewController>(shared_from_this()));
    // A new ruler while shown: follow its turns from now on.
    if (turnDidChange_) observeTurns();
}

std::shared_ptr<BaseGameRuler> BaseGameViewController::ruler() const {
    return baseGame() ? baseGame()->ruler() : nullptr;
}

void BaseGameViewController::setGameboardView(std::shared_ptr<GameboardView> view) {
    gameboardView_ = std::move(view);
    if (gameboardView_) gameboardView_->setTileInputDelegate(tileGestureController_);
    setCenterView(gameboardView_);
}

void BaseGameViewController::playerTurnChanged() {
    refreshPlayerHighlight();
}

void BaseGameViewController::refreshPlayerHighlight() {
    auto rulerOfGame = ruler();
    if (!rulerOfGame) return;
    // Turn 0 is player 1. Any other value counts as player 2.
    const bool player1Turn = rulerOfGame->playerTurn() == 0;
    if (player1Card()) player1Card()->setHighlightImage(player1Turn);
    if (player2Card()) player2Card()->setHighlightImage(!player1Turn);
}

std::uint64_t BaseGameViewController::extraPlaysTargetIndex(std::uint64_t playerTurn) const {
    auto rulerOfGame = ruler();
    if (!rulerOfGame || !baseGame()) return 0;
    const auto& player = playerTurn != 0 ? baseGame()->player2() : baseGame()->player1();
    std::int64_t reserve = 0;
    // A negative temporary count is clamped to 0. With 2 standard plays and 3 temporary ones the
    // index is 5; with −1 temporary it is 2.
    if (player && player->extraPlaysQueue())
        reserve = std::max<std::int64_t>(0, player->extraPlaysQueue()->temporaryCount());
    return rulerOfGame->standardPlayCountByTurn() + static_cast<std::uint64_t>(reserve);
}

double BaseGameViewController::showExtraPlaysCount(std::uint64_t count, std::uint64_t playerTurn,
                                                   double showDelay, double hideDelay,
                                                   TilePosition position) {
    const auto& card = playerTurn != 0 ? player2Card() : player1Card();
    if (!card || !gameboardView_) return 0;
    const kit::Point inCard = card->microTilePositionAtIndex(extraPlaysTargetIndex(playerTurn));
    // The tile position inside the card is converted into board coordinates before the board shows
    // the count. The result is 0 when the card or the board is missing.
    const kit::Point target = gameboardView_->convertPointFrom(inCard, card.get());
    return gameboardView_->showExtraPlaysCountAtPoint(count, target, showDelay, hideDelay, position,
                                                      playerTurn);
}

std::optional<TransitionInfo>
BaseGameViewController::willTransitionForward(bool incoming, double duration,
                                              const std::optional<TransitionInfo>& info) {
    if (incoming) return willShowAnimationWithDurationInfo(duration, info);
    // When leaving, the cards are hidden at once while the board and the back button fade out.
    if (player1Card()) player1Card()->setHidden(true);
    if (player2Card()) player2Card()->setHidden(true);
    kit::View::animate(duration, [this] {
        if (gameboardView_) gameboardView_->setAlpha(0);
        if (backButton()) backButton()->setAlpha(0);
    });
    TransitionInfo handed;
    // Each avatar's centre is converted from its superview into this screen's view. The result is
    // empty when the card is missing or the image has no superview.
    auto avatarCentre = [this](const std::shared_ptr<BasePlayerCard>& card) -> std::optional<kit::Point> {
        if (!card) return std::nullopt;
        const auto& image = card->playerImage();
        const kit::View* parent = image->superview();
        if (!parent) return std::nullopt;
        return parent->convertPointTo(image->layer()->position(), view().get());
    };
    handed.playerImage1Position = avatarCentre(player1Card());
    handed.playerImage2Position = avatarCentre(player2Card());
    // False when there is no first card.
    handed.isPlayerImage1Highlighted = player1Card() && player1Card()->isImageHighlighted();
    return handed;
}

void BaseGameViewController::didTransitionForward(bool incoming) {
    if (incoming) didShowAnimation();
}

std::optional<TransitionInfo>
BaseGameViewController::willTransitionBack(bool incoming, double duration,
                                           const std::optional<TransitionInfo>& info) {
    if (!incoming) return std::nullopt;
    // This restores what willTransitionForward hid or faded before the entry animation runs.
    if (player1Card()) player1Card()->setHidden(false);
    if (player2Card()) player2Card()->setHidden(false);
    if (gameboardView_) gameboardView_->setAlpha(1);
    return willShowAnimationWithDurationInfo(duration, info);
}

void BaseGameViewController::didTransitionBack(bool incoming) {
    if (incoming) didShowAnimation();
}

std::optional<TransitionInfo>
BaseGameViewController::willShowAnimationWithDurationInfo(double duration,
                                                          const std::optional<TransitionInfo>& info) {
    kit::View::animate(duration, [this] {
        if (backButton()) backButton()->setAlpha(1);
    });
    // Layout comes first so the cards' frames are final before the image animations compute their
    // start points.
    refreshLayout();
    for (const auto& card : {player1Card(), player2Card()}) {
        if (!card) continue;
        card->layoutIfNeeded();
        // The cards' info stays hidden until didShowAnimation shows it.
        card->hideInfo();
    }
    view()->setBackgroundColor(kit::Color::clear());
    if (gameboardView_) {
        gameboardView_->prepareToAnimate();
        std::weak_ptr<GameboardView> board = gameboardView_;
        // The board's wave starts at kWaveStartFraction of the duration. It holds only a weak
        // pointer to the board.
        kit::performAfter(this, "boardWave", kWaveStartFraction * duration, [board] {
            if (auto alive = board.lock()) alive->animate();
        });
    }
    if (info) {
        // With no handed size, the images start from a size of 0.
        const double side = info->playerImageSize.value_or(0);
        // Each card flies its image from the handed point, converted into the card. With no point,
        // the image bounces instead.
        auto flyIn = [&](const std::shared_ptr<BasePlayerCard>& card, const std::optional<kit::Point>& from) {
            if (!card) return;
            if (!from) {
                card->animateImageWithBounce();
                return;
            }
            card->animateImageFromSizePositionWithDuration(
                {side, side}, card->convertPlayerImagePointFromView(*from, view().get()), duration);
        };
        flyIn(player1Card(), info->playerImage1Position);
        flyIn(player2Card(), info->playerImage2Position);
    } else {
        if (player1Card()) player1Card()->animateImageWithBounce();
        if (player2Card()) player2Card()->animateImageWithBounce();
    }
    return std::nullopt;
}

void BaseGameViewController::didShowAnimation() {
    auto background = StyleSheet::sharedInstance()->backgroundColor();
    // The background is set only when the view is loaded and the style sheet has a colour.
    if (isViewLoaded() && background) view()->setBackgroundColor(*background);
    if (player1Card()) player1Card()->showInfoAnimated(true);
    if (player2Card()) player2Card()->showInfoAnimated(true);
    // Once the transition ends, the highlight matches the current turn.
    refreshPlayerHighlight();
}

} // namespace velmora
