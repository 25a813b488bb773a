/*
 * Builds and runs the one-use "+N" counter: a light text layer beside a highlighted micro square,
 * hidden until shown. Showing works in this order. It sets the text and adds the pop, then lays
 * out so the square's place is known. Next it adds the flight under the hide key, with this layer
 * as the flight's delegate. It then schedules the square's colour change for the hide delay and
 * adds fades for the text and the square, both timed against the flight. When the flight stops,
 * the delegate strips every animation and takes the layer out of its superlayer.
 */
#include "game_screen/cards/ExtraCounterLayer.h"

#include "core/services/Services.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/KeyframeAnimation.h"
#include "kit/layers/Transaction.h"
#include "ui/animation/VLAnimation.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <cmath>
#include <string>

namespace velmora {

namespace {

constexpr double kTextFontSize = 14;
constexpr double kSpacing = 2;
const std::string kColorPerformKey = "color";

// Rounds through float, so halves go away from zero: 7.5 becomes 8.
double roundHalfAway(double value) {
    return std::round(static_cast<float>(value));
}
double ceilPoints(double value) {
    return std::ceil(static_cast<float>(value));
}

} // namespace

ExtraCounterLayer::ExtraCounterLayer() {
    setShadowColor(kit::Color::black());
    setShadowOffset({0, 0});
    setShadowOpacity(0);

    auto lightText = StyleSheet::sharedInstance()->lightTextColor();
    counterText_ = kit::TextLayer::make();
    counterText_->setAlignment(kit::TextAlignment::Center);
    counterText_->setContentsScale(ScreenTraits::scale());
    counterText_->setFontName(Fonts::textFontName());
    counterText_->setFontSize(kTextFontSize);
    // With no light text colour in the style sheet, the text is white; the square takes the
    // optional colour as it is.
    counterText_->setForegroundColor(lightText.value_or(kit::Color::white()));
    addSublayer(counterText_);

    microTileLayer_ = MicroTileLayer::make();
    microTileLayer_->setColor(lightText);
    microTileLayer_->enable();
    microTileLayer_->setHighlight(true);
    addSublayer(microTileLayer_);

    setOpacity(0);
}

ExtraCounterLayer::~ExtraCounterLayer() {
    // Drops the colour change still pending under this layer.
    kit::cancelAllPerforms(this);
}

void ExtraCounterLayer::layoutSublayers() {
    kit::Layer::layoutSublayers();
    kit::Transaction::withoutActions([&] {
        // Bounds only: a frame would round the corners, and the counter's square stays sharp.
        double side = ScreenTraits::isTablet() ? 16 : 8;
        microTileLayer_->setBounds({0, 0, side, side});

        kit::Size text = counterText_->preferredSize();
        double textWidth = ceilPoints(text.width);
        double textHeight = ceilPoints(text.height);
        counterText_->setBounds({0, 0, textWidth, textHeight});

        double width = bounds().width();
        // On a 40-point-wide layer with 16-point text, the square's centre x is (40 - 18) / 2 =
        // 11, and its y is half the width, 20. On the phone (8-point square) the text centre x is
        // 11 + 4 + 2 + 8 = 25.
        kit::Point square{roundHalfAway((width - (textWidth + kSpacing)) / 2), roundHalfAway(width / 2)};
        microTileLayer_->setPosition(square);
        counterText_->setPosition({roundHalfAway(square.x + side / 2 + kSpacing + textWidth / 2), square.y});
    });
}

double ExtraCounterLayer::showCountToPointWithShowDelayHideDelayColor(std::uint64_t count, kit::Point target,
                                                                      double showDelay, double hideDelay,
                                                                      std::optional<kit::Color> color) {
    counterText_->setString("+" + std::to_string(count));
    addAnimation(VLAnimation::extraCounterBounceFromScaleToScaleWithDelay(0.6, 1.0, showDelay),
                 kShowAnimationKey);
    // Laid out now, so the square position read below matches the new text's width.
    layoutSublayers();

    // The square, not the layer's centre, must land on the target: the layer's position stands for
    // its anchor, which on an odd side lies half a point off the square's rounded place.
    kit::Point anchor{bounds().width() * anchorPoint().x, bounds().height() * anchorPoint().y};
    kit::Point squareAt = microTileLayer_->position();
    // On a 40-point-wide layer with anchor 0.5 and the square at x 11, end.x = target.x + 20 - 11.
    // The layer's left edge then lands at target.x - 11, which puts the square's centre on
    // target.x.
    kit::Point end{target.x + anchor.x - squareAt.x, target.y + anchor.y - squareAt.y};
    auto flight = VLAnimation::hideExtraCounter(hideDelay, position(), end, kPauseDuration);
    flight->setDelegate(std::static_pointer_cast<ExtraCounterLayer>(shared_from_this()));
    addAnimation(flight, kHideAnimationKey);
    double flightDuration = flight->duration();

    std::weak_ptr<MicroTileLayer> square = microTileLayer_;
    // Captured weakly: the square changes colour only if it still exists when the hide delay ends.
    kit::performAfter(this, kColorPerformKey, hideDelay, [square, color] {
        if (auto layer = square.lock()) layer->setColor(color);
    });
    fadeTextDuringFlight(hideDelay, flightDuration);
    fadeSquareAtTarget(hideDelay, flightDuration);
    return flightDuration - kPauseDuration;
}

void ExtraCounterLayer::fadeTextDuringFlight(double hideDelay, double flightDuration) {
    // This is the share of the flight spent moving. A 0.8 s flight with a 0.2 s pause gives 0.75,
    // so the text stays opaque until 0.3 of the flight and is gone by 0.6.
    float move = static_cast<float>((flightDuration - kPauseDuration) / flightDuration);
    auto fade = kit::KeyframeAnimation::make("opacity");
    fade->setValues({1.0, 1.0, 0.0, 0.0});
    fade->setKeyTimes({0, 0.4f * move, 0.8f * move, 1});
    fade->setDuration(flightDuration);
    fade->setBeginTime(kit::Clock::mediaTime() + hideDelay);
    fade->hold();
    counterText_->addAnimation(fade);
}

void ExtraCounterLayer::fadeSquareAtTarget(double hideDelay, double flightDuration) {
    auto fade = kit::BasicAnimation::make("opacity");
    fade->setToValue(0.0);
    fade->setDuration(kPauseDuration);
    // Starts when the move ends, so the square fades during the pause at the target.
    fade->setBeginTime(kit::Clock::mediaTime() + hideDelay + flightDuration - kPauseDuration);
    fade->hold();
    microTileLayer_->addAnimation(fade);
}

void ExtraCounterLayer::animationDidStop(const std::shared_ptr<kit::Animation>& animation,
                                         bool /*finished*/) {
    // Only the flight under the hide key ends the counter; any other animation stopping is
    // ignored.
    if (!animation || animation != animationForKey(kHideAnimationKey)) return;
    // Keeps the layer alive while it takes itself out of the tree.
    auto self = shared_from_this();
    removeAllAnimations();
    removeFromSuperlayer();
}

} // namespace velmora
