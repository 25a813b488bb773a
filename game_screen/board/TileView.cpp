/*
 * Shows one board square and keeps it in step with its tile. The tile calls the TileDelegate
 * methods, which redraw the background, the icon and the just-played mark from a state, and show,
 * turn or hide the rampart. Delayed work checks one of two generation counters when it runs, and
 * stands down once a newer change has bumped the counter. The gesture recogniser drives the
 * gesture methods, which play the press, lean and spring-back on the layer before passing the
 * touch to the input delegate. Parts are made on first request, and layout only sizes the parts
 * that exist.
 */
#include "game_screen/board/TileView.h"

#include "core/board/BoardValues.h"
#include "core/game/Tile.h"
#include "core/services/Services.h"
#include "game_screen/board/TileColor.h"
#include "game_screen/board/TileImage.h"
#include "game_screen/board/TileInputDelegate.h"
#include "game_screen/board/VLTileGestureRecognizer.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"
#include "ui/animation/VLAnimation.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/LayerShadow.h"
#include "ui/text/NameVariants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

bool isKingState(std::uint8_t state) {
    return state == TileStateKingPlayer1 || state == TileStateKingPlayer2;
}

// The colour when present, else the fallback, else clear.
kit::Color colorOrFallback(std::optional<kit::Color> color, std::optional<kit::Color> fallback) {
    return color.value_or(fallback.value_or(kit::Color::clear()));
}

/// A delay of zero runs at once: a drag's preview must follow the finger in the same event.
void runAfter(double delay, std::function<void()> fn) {
    // A negative delay also runs at once.
    if (delay <= 0) {
        fn();
    } else {
        kit::dispatchAfter(delay, std::move(fn));
    }
}

} // namespace

// Views must come from here: self() needs a shared_ptr owner. The recogniser keeps the view only
// weakly, so the view and the recogniser do not keep each other alive.
std::shared_ptr<TileView> TileView::initWithFrame(const kit::Rect& frame) {
    auto view = std::make_shared<TileView>(frame);
    view->recognizer_ = std::make_shared<VLTileGestureRecognizer>();
    view->recognizer_->setTileDelegate(std::weak_ptr<VLTileGestureRecognizerDelegate>(view));
    view->addGestureRecognizer(view->recognizer_);
    return view;
}

TileView::TileView(const kit::Rect& frame)
    : kit::View(frame) {
    // The shadow is configured but kept invisible with zero opacity.
    LayerShadow::setupShadow(*layer());
    layer()->setShadowOpacity(0);
}

std::shared_ptr<TileView> TileView::self() {
    // Throws std::bad_weak_ptr when the view is not owned by a shared_ptr.
    return std::static_pointer_cast<TileView>(shared_from_this());
}

// --- Sizes ---

double TileView::defaultSize() {
    const kit::Size screen = ScreenTraits::size();
    const double board = ScreenTraits::isTablet() ? 430 : std::min(screen.width, screen.height) - 32;
    // Worked through: a 390-point-wide phone gives 358 / 5 = 71.6, floored to 71, then made even
    // as 70. The tablet gives 430 / 5 = 86.
    double size = std::floor(static_cast<float>(board) / 5.0f);
    if (std::fmod(size, 2) != 0) size -= 1;
    return size;
}

double TileView::margin() {
    // Whole points halved, so the result moves in half-point steps: a 70 tile gives floor(7) / 2 =
    // 3.5, and a 68 tile gives 3.
    return std::floor(defaultSize() / 10) / 2;
}
double TileView::cornerRadius() const {
    // A 70 tile with a 3.5 margin: (70 - 7) / 10 = 6.3, floored to 6.
    return std::floor((defaultSize() - 2 * margin()) / 10);
}
double TileView::rampartMargin() const {
    // A 70 tile: floor(8.75) / 2 = 4.
    return std::floor(defaultSize() / 8) / 2;
}
double TileView::maxDragFeedback() const {
    // A 3.5 margin allows a lean of up to 7 points.
    return 2 * margin();
}

// --- Parts ---

const std::shared_ptr<kit::ImageView>& TileView::rampartImageView() {
    if (!rampartImageView_) {
        // The rampart starts invisible and only appears when a sub-state change or the opening
        // wave fades it in. setNeedsLayout gets the new part sized.
        rampartImageView_ = std::make_shared<kit::ImageView>(
            Icons::bundleImageNamed(NameVariants::scaledImageName("rampart")));
        rampartImageView_->setContentMode(kit::ContentMode::Bottom);
        rampartImageView_->setAlpha(0);
        addSubview(rampartImageView_);
        setNeedsLayout();
    }
    return rampartImageView_;
}

const std::shared_ptr<kit::ImageView>& TileView::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = std::make_shared<kit::ImageView>();
        iconImageView_->setContentMode(kit::ContentMode::Center);
        addSubview(iconImageView_);
        setNeedsLayout();
    }
    return iconImageView_;
}

const std::shared_ptr<kit::ImageView>& TileView::justPlayedImageView() {
    if (!justPlayedImageView_) {
        justPlayedImageView_ = std::make_shared<kit::ImageView>();
        justPlayedImageView_->setContentMode(kit::ContentMode::Center);
        // The mark starts off; justPlayedChanged fades it in.
        justPlayedImageView_->setAlpha(0);
        addSubview(justPlayedImageView_);
        setNeedsLayout();
    }
    return justPlayedImageView_;
}

void TileView::layoutSubviews() {
    kit::View::layoutSubviews();
    const kit::Rect whole = bounds();
    const kit::Point centre{whole.size.width / 2, whole.size.height / 2};
    // Bounds and centre, not frame: the rampart view is turned.
    if (rampartImageView_) {
        // A 70 tile gives 3.5 + 4 = 7.5 on each side, so the rampart is 55 by 55 points.
        const double inset = margin() + rampartMargin();
        rampartImageView_->setBounds({0, 0, whole.size.width - 2 * inset, whole.size.height - 2 * inset});
        rampartImageView_->setCenter(centre);
    }
    // The mark and the icon fill the whole bounds and centre their images.
    for (const auto& view : {justPlayedImageView_, iconImageView_}) {
        if (!view) continue;
        view->setBounds({{0, 0}, whole.size});
        view->setCenter(centre);
    }
}

// --- The tile's news ---

void TileView::setTile(const std::shared_ptr<Tile>& tile) {
    tile_ = tile;
    if (!tile) return;
    // The tile holds the view only weakly. self() makes this valid only for views made by
    // initWithFrame.
    tile->setViewDelegate(std::weak_ptr<TileDelegate>(std::shared_ptr<TileDelegate>(self())));
    // Replays the state and then the sub-state without animation, so the square shows its tile at
    // once.
    stateWillChangeAnimatedDelay(tile->state(), false, 0);
    subStateChangedAnimatedDelay(tile->subState(), false, 0);
    refreshColor();
}

void TileView::positionChanged(TilePosition) {
    // Redraws the background, icon and mark without animation.
    refreshColor();
}

void TileView::typeChanged(std::uint8_t) {
    // Only the icon is redrawn, since the background colour does not depend on the type.
    if (auto model = tile()) refreshImageWithState(model->state());
}

void TileView::justPlayedChanged(bool justPlayed) {
    const auto& mark = justPlayedImageView();
    // Only a real switch, from 0 to 1 or from 1 to 0, animates; a repeated value does nothing.
    if (justPlayed && mark->alpha() == 0) {
        mark->setAlpha(1);
        mark->layer()->addAnimation(VLAnimation::standardAppearanceAnimationAfterDelay(0));
    } else if (!justPlayed && mark->alpha() == 1) {
        mark->setAlpha(0);
        mark->layer()->addAnimation(VLAnimation::standardDisappearanceAnimation());
    }
}

void TileView::stateWillChangeAnimatedDelay(std::uint8_t state, bool animated, double delay) {
    refreshColorWithStateAnimatedDelayWithScale(state, animated, delay, true);
}

void TileView::subStateChangedAnimatedDelay(std::uint8_t subState, bool animated, double delay) {
    // Recolours from the tile's current state, not from the sub-state.
    if (auto model = tile())
        refreshColorWithStateAnimatedDelayWithScale(model->state(), animated, delay, true);
    const double wait = animated ? delay : 0;
    // Bumping before scheduling makes any rampart change still pending from an earlier call stand
    // down.
    ++rampartGeneration_;
    if (subState == TileSubStateNone) {
        // With no rampart view there is nothing to hide, and none is made just for that.
        if (!rampartImageView_) return;
        afterDelayForRampart(wait, [](TileView& view) { view.rampartImageView_->setAlpha(0); });
        return;
    }
    rampartImageView();
    const bool preview = isRampartDrag(subState);
    // On an inverted board the rampart turns by a further half turn, so it faces the same way on
    // screen.
    const double angle = rampartAngle(subState) + (shouldInvertColors_ ? std::numbers::pi : 0);
    afterDelayForRampart(wait, [preview, angle](TileView& view) {
        // A drag preview fades to half opacity in 0.1 s; a built rampart fades to full opacity in
        // 0.25 s.
        view.setRampartAlphaAnimated(preview ? 0.5 : 1, preview ? 0.1 : 0.25);
        view.rampartImageView_->setTransform(kit::AffineTransform::rotation(angle));
    });
}

void TileView::illegalTap() {
    layer()->addAnimation(VLAnimation::shakeAndBounceAnimation());
}

void TileView::afterDelayForRampart(double delay, std::function<void(TileView&)> change) {
    // The generation is taken when the change is scheduled and compared when it runs, which is at
    // once for a zero delay.
    const std::uint64_t generation = rampartGeneration_;
    std::weak_ptr<TileView> weak = self();
    runAfter(delay, [weak, generation, change = std::move(change)] {
        auto view = weak.lock();
        // A rampart built right after a capture must not be hidden by the capture's late call.
        if (view && view->rampartGeneration_ == generation) change(*view);
    });
}

void TileView::setRampartAlphaAnimated(double alpha, double duration) {
    auto rampart = rampartImageView_;
    kit::View::animate(duration, [rampart, alpha] { rampart->setAlpha(alpha); });
}

double TileView::rampartAngle(std::uint8_t subState) {
    constexpr double pi = std::numbers::pi;
    // A drag and its built rampart share an angle, so the preview sits exactly where the rampart
    // will. Down, none and any other value keep the image unturned.
    switch (subState) {
    case TileSubStateDragUp:
    case TileSubStateRampartUp:
        return pi;
    case TileSubStateDragLeft:
    case TileSubStateRampartLeft:
        return pi / 2;
    case TileSubStateDragRight:
    case TileSubStateRampartRight:
        return 3 * pi / 2;
    default:
        return 0;
    }
}

// --- Drawing ---

void TileView::refreshColor() {
    refreshColorAnimatedWithScale(false, false);
}

void TileView::refreshColorAnimatedWithScale(bool animated, bool withScale) {
    // With no tile, nothing is drawn.
    if (auto model = tile())
        refreshColorWithStateAnimatedDelayWithScale(model->state(), animated, 0, withScale);
}

void TileView::refreshColorWithStateAnimatedDelayWithScale(std::uint8_t state, bool animated, double delay,
                                                           bool withScale) {
    refreshColorWithStatesAnimatedDelaysWithScale({state}, animated, {delay}, withScale);
}

void TileView::refreshColorWithStatesAnimatedDelaysWithScale(const std::vector<std::uint8_t>& states,
                                                             bool animated, const std::vector<double>& delays,
                                                             bool withScale) {
    // An empty list changes nothing and leaves the generation as it is.
    if (states.empty()) return;
    // Delayed icon steps of any earlier call now stand down.
    const std::uint64_t generation = ++colorGeneration_;
    const std::uint8_t last = states.back();
    // Without animation only the last state is drawn, and every delay is ignored.
    if (!animated) {
        layer()->setContents(backgroundImageForState(last));
        refreshImageWithState(last);
        refreshJustPlayedImageWithState(last);
        return;
    }
    // The transition starts from what the layer shows now, or from the empty image.
    std::vector<kit::ImagePtr> images{layer()->contents() ? layer()->contents() : Icons::emptyImage()};
    std::vector<double> usedDelays;
    std::weak_ptr<TileView> weak = self();
    // For example, states {A, B} with delays {0.1, 0.3} give the images [current, A, B], and icon
    // and mark steps at 0.1 and 0.3 s.
    for (std::size_t i = 0; i < states.size(); ++i) {
        images.push_back(backgroundImageForState(states[i]));
        if (i >= delays.size()) continue;
        usedDelays.push_back(delays[i]);
        const std::uint8_t state = states[i];
        kit::dispatchAfter(delays[i], [weak, generation, state] {
            auto view = weak.lock();
            if (!view || view->colorGeneration_ != generation) return;
            view->refreshImageWithState(state);
            view->refreshJustPlayedImageWithState(state);
        });
    }
    // The final image is set at once, so it stays after the transition ends.
    layer()->setContents(images.back());
    // One delay per new image; a shorter list of delays leaves the last images without a step.
    images.resize(usedDelays.size() + 1);
    // With no transition returned, the square simply shows the final image.
    if (auto transition =
            VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale(images, usedDelays, withScale))
        layer()->addAnimation(transition);
}

void TileView::refreshImageWithState(std::uint8_t state) {
    // The icon view is made only when there is an icon to show; an existing one is cleared and
    // hidden otherwise.
    if (auto image = iconImageForState(state)) {
        const auto& icon = iconImageView();
        icon->setImage(image);
        icon->setHidden(false);
    } else if (iconImageView_) {
        iconImageView_->setImage(nullptr);
        iconImageView_->setHidden(true);
    }
    // Lays out a newly made icon view.
    setNeedsLayout();
}

void TileView::refreshJustPlayedImageWithState(std::uint8_t state) {
    // Always makes the mark view; whether it shows is set by its alpha and hidden flag.
    justPlayedImageView()->setImage(justPlayedImageForState(state));
}

void TileView::emptyViewAfterDelay(double delay) {
    std::weak_ptr<TileView> weak = self();
    // A view freed before the delay is skipped.
    kit::dispatchAfter(delay, [weak] {
        auto view = weak.lock();
        if (!view) return;
        view->layer()->setContents(Icons::emptyImage());
        if (view->iconImageView_) view->iconImageView_->setAlpha(0);
    });
}

kit::ImagePtr TileView::backgroundImageForState(std::uint8_t state) const {
    auto model = tile();
    // With no tile, the square is drawn as a normal type.
    const std::uint8_t type = model ? model->type() : std::uint8_t{TileTypeNormal};
    // A state from damaged outside data is drawn as an empty square.
    const kit::Color color =
        colorOrFallback(TileColor::tileColorForStateTypeInvert(state, type, shouldInvertColors_),
                        StyleSheet::sharedInstance()->standardTileColor());
    // The current bounds feed the cache key, so each view size gets its own image.
    return TileImage::tileBackgroundImage(bounds().size, margin(), cornerRadius(), color);
}

kit::ImagePtr TileView::iconImageForState(std::uint8_t state) const {
    // A king shows the crown whatever its type; among other squares, only unfortifiable ones get
    // an icon.
    if (isKingState(state)) return Icons::bundleImageNamed(NameVariants::scaledImageName("crown"));
    auto model = tile();
    if (!model || model->type() != TileTypeUnfortifiable) return nullptr;
    const kit::Color color =
        colorOrFallback(TileColor::unfortifiableIconColorForStateInvert(state, shouldInvertColors_),
                        StyleSheet::sharedInstance()->unfortifiableTileColor());
    return Icons::iconNamedTint(NameVariants::scaledImageName("unfortifiable-icon"), color);
}

kit::ImagePtr TileView::justPlayedImageForState(std::uint8_t state) const {
    // The mark takes the same tint as the no-rampart icon.
    const kit::Color color =
        colorOrFallback(TileColor::unfortifiableIconColorForStateInvert(state, shouldInvertColors_),
                        StyleSheet::sharedInstance()->unfortifiableTileColor());
    return Icons::iconNamedTint(NameVariants::scaledImageName("just-played-icon"), color);
}

// --- Opening wave ---

void TileView::prepareToAnimate() {
    layer()->setContents(Icons::emptyImage());
    if (rampartImageView_) rampartImageView_->setAlpha(0);
    auto model = tile();
    // The icon is made invisible only when the tile has one to show, a crown or a no-rampart mark.
    if (iconImageView_ && model && (isKingState(model->state()) || model->type() == TileTypeUnfortifiable))
        iconImageView_->setAlpha(0);
    // The mark is hidden rather than faded, so its alpha still records whether it is on for
    // revealJustPlayedMark.
    justPlayedImageView()->setHidden(true);
}

void TileView::showRampartAfterDelay(double delay) {
    auto model = tile();
    // A tile without a rampart has nothing to fade in.
    if (!model || !model->hasRampart()) return;
    rampartImageView();
    // A later change of the rampart (a capture during the wave) takes over.
    const std::uint64_t generation = rampartGeneration_;
    std::weak_ptr<TileView> weak = self();
    kit::View::animate(kit::ViewAnimationOptions{.duration = 0.25, .delay = delay}, [weak, generation] {
        auto view = weak.lock();
        if (view && view->rampartGeneration_ == generation) view->rampartImageView_->setAlpha(1);
    });
}

void TileView::showIconAfterDelay(double delay) {
    // Only an icon view that already exists is faded in; none is made here.
    if (!iconImageView_) return;
    auto icon = iconImageView_;
    kit::View::animate(kit::ViewAnimationOptions{.duration = 0.25, .delay = delay},
                       [icon] { icon->setAlpha(1); });
}

void TileView::revealJustPlayedMark() {
    const auto& mark = justPlayedImageView();
    mark->setHidden(false);
    // An off mark (alpha 0) stays invisible even when unhidden.
    if (mark->alpha() == 1)
        mark->layer()->addAnimation(VLAnimation::standardAppearanceAnimationAfterDelay(0));
}

// --- Input ---

void TileView::gestureBegan() {
    VLAnimation::pressedAnimationOnLayer(*layer());
    // The rest position is taken when the touch starts, for the lean and the spring-back.
    layerPosition_ = layer()->position();
}

void TileView::gesturePannedWithOffset(kit::Point offset) {
    // Without an input delegate a drag does nothing beyond the press.
    if (auto listener = inputDelegate()) listener->tileViewPannedWithOffset(*this, offset);
}

void TileView::moveTileWithOffset(kit::Point offset) {
    constexpr float pi = std::numbers::pi_v<float>;
    const float dx = static_cast<float>(offset.x);
    const float dy = static_cast<float>(offset.y);
    // atan2 gives the direction of the finger, which is moved into the range 0 to 2π.
    float angle = std::fmod(std::atan2(dy, dx), 2 * pi);
    if (angle < 0) angle += 2 * pi;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float lean = static_cast<float>(maxDragFeedback());
    // An arctangent band: the shift is zero at the drag threshold and approaches the lean limit as
    // the finger goes further. With a 7-point limit, a finger 7 points past the threshold gives 7
    // × atan(1) / (π/2) = 3.5.
    const float shift =
        lean * std::atan((distance - static_cast<float>(VLTileGestureRecognizer::kDragThreshold)) / lean) /
        (pi / 2);
    layer()->setPosition(
        {layerPosition_.x + shift * std::cos(angle), layerPosition_.y + shift * std::sin(angle)});
}

void TileView::springBack() {
    const kit::Point leaned = layer()->position();
    // A tile that was never leaned needs no animation.
    if (leaned == layerPosition_) return;
    // The model position is set to rest first; the elastic animation then only shows the way back
    // from the lean.
    layer()->setPosition(layerPosition_);
    layer()->addAnimation(VLAnimation::elasticAnimationFromPositionToPosition(leaned, layerPosition_));
}

void TileView::gestureReleasedTap() {
    // The release animation plays before the delegate hears of the tap.
    VLAnimation::releaseAnimationOnLayer(*layer());
    if (auto listener = inputDelegate()) listener->tileViewReleasedTap(*this);
}

void TileView::gestureReleasedPan() {
    VLAnimation::releaseAnimationOnLayer(*layer());
    // The tile springs back before the delegate decides whether a rampart is built.
    springBack();
    if (auto listener = inputDelegate()) listener->tileViewReleasedPan(*this, false);
}

void TileView::gestureCanceledPan() {
    VLAnimation::releaseAnimationOnLayer(*layer());
    springBack();
    // Same as a release, but the delegate is told the drag was cancelled.
    if (auto listener = inputDelegate()) listener->tileViewReleasedPan(*this, true);
}

} // namespace velmora
