/*
 * A spinner that draws twelve spokes of rising opacity and turns them with a repeating, stepwise
 * rotation animation on its layer. animating_ records whether it should turn: start and stop add
 * or remove the animation under one key, and the hidden state follows hidesWhenStopped_. When the
 * view returns to a window while animating_ is still set and its layer has no animation under that
 * key, didMoveToWindow adds it again. The style sets both the size and the default colour.
 */
#include "kit/views/ActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "kit/graphics/Context.h"
#include "kit/layers/KeyframeAnimation.h"
#include "kit/layers/Layer.h"

namespace kit {

namespace {

constexpr int kSpokes = 12;
constexpr double kTurnDuration = 1.0;
constexpr const char* kSpinKey = "spin";

// Gray gives a mid grey; both white styles give white.
Color defaultColor(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::Gray ? Color::gray(0.5) : Color::white();
}

} // namespace

// WhiteLarge is 37 points square; White and Gray are 20.
Size ActivityIndicatorView::sizeForStyle(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(Rect{Point{}, sizeForStyle(style)}), style_(style), color_(defaultColor(style)) {
    // It starts stopped, and hidesWhenStopped_ defaults to true, so it starts hidden.
    setUserInteractionEnabled(false);
    setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    color_ = defaultColor(style);
    // The centre is read before the bounds change, so the spinner grows or shrinks around the same
    // point.
    const Point c = center();
    const Size size = sizeForStyle(style);
    setBounds({Point{}, size});
    setCenter(c);
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While it is animating the spinner stays visible; the new setting takes effect at the next
    // stop.
    if (!animating_) setHidden(hides);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return sizeForStyle(style_); }

void ActivityIndicatorView::startAnimating() {
    // A second start does nothing, so the animation is never added twice.
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    addSpin();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    layer()->removeAnimationForKey(kSpinKey);
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::didMoveToWindow() {
    // A spinner taken out of the window and put back keeps turning.
    if (animating_ && !layer()->animationForKey(kSpinKey)) addSpin();
}

void ActivityIndicatorView::addSpin() {
    // The spokes jump from one place to the next, as a spinner does, rather than gliding.
    auto spin = KeyframeAnimation::make("transform.rotation");
    std::vector<AnimationValue> angles;
    // The angles are i × 2π / 12, so each step moves a spoke exactly onto its neighbour's place,
    // and the drawing looks the same after each jump.
    for (int i = 0; i < kSpokes; ++i) angles.emplace_back(2 * std::numbers::pi * i / kSpokes);
    spin->setValues(std::move(angles));
    spin->setCalculationMode(KeyframeAnimation::Calculation::Discrete);
    spin->setDuration(kTurnDuration);
    spin->setRepeatCount(Animation::kRepeatForever);
    layer()->addAnimation(spin, kSpinKey);
}

void ActivityIndicatorView::drawRect(Context& context, const Rect&) {
    const Rect area = bounds();
    // For the 20-point style: radius 10, line width 2.2, spokes from 4.5 to 8.9. Pulling the outer
    // end in by half the width keeps the round cap inside the bounds.
    const double radius = std::min(area.width(), area.height()) / 2;
    const Point c = area.center();
    const double width = radius * 0.22;
    const double inner = radius * 0.45;
    const double outer = radius - width / 2;
    context.setLineWidth(width);
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        // The quarter-turn offset puts spoke 0 straight up from the centre.
        const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        // The leading spoke is the strongest; the tail fades behind it.
        const double fade = 0.25 + 0.75 * static_cast<double>(i) / (kSpokes - 1);
        Path spoke;
        spoke.moveTo({c.x + inner * std::cos(angle), c.y + inner * std::sin(angle)});
        spoke.lineTo({c.x + outer * std::cos(angle), c.y + outer * std::sin(angle)});
        context.setStrokeColor(color_.withAlpha(color_.alpha * fade));
        context.strokePath(spoke);
    }
}

} // namespace kit
