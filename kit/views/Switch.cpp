/*
 * Draws a fixed-size toggle from two subviews. refreshLook derives every colour and the alpha from
 * on_, the three tints and the enabled state, and thumbFrame derives the thumb's position from
 * on_. setOn changes the value and redraws, inside an animation or outside one.
 */
#include "kit/views/Switch.h"

#include "kit/layers/Layer.h"

namespace kit {

namespace {
constexpr double kThumbInset = 2;
constexpr double kAnimationDuration = 0.25;
constexpr double kDisabledAlpha = 0.5;

// A function-local static, created on first use. onTint_ copies it when a switch is built, so a
// change affects only switches made afterwards.
Color& defaultOnTint() {
    static Color tint = Color::rgba(0.30, 0.85, 0.39);
    return tint;
}
} // namespace

Color Switch::defaultOnTintColor() { return defaultOnTint(); }

void Switch::setDefaultOnTintColor(const Color& color) { defaultOnTint() = color; }

Switch::Switch() : Switch(Rect{}) {}

Switch::Switch(const Rect& frame)
    : Control(Rect{frame.origin, kSize}), track_(std::make_shared<View>()), thumb_(std::make_shared<View>()) {
    track_->setUserInteractionEnabled(false);
    thumb_->setUserInteractionEnabled(false);
    track_->layer()->setCornerRadius(kSize.height / 2);
    track_->layer()->setBorderWidth(1.5);
    const double thumbSide = kSize.height - 2 * kThumbInset;
    thumb_->layer()->setCornerRadius(thumbSide / 2);
    thumb_->layer()->setShadowOpacity(0.25);
    thumb_->layer()->setShadowRadius(1.5);
    thumb_->layer()->setShadowOffset({0, 2});
    addSubview(track_);
    addSubview(thumb_);
    refreshLook();
}

// Any requested size is dropped; only the origin is used.
void Switch::setFrame(const Rect& frame) { Control::setFrame({frame.origin, kSize}); }

Rect Switch::thumbFrame() const {
    const double side = kSize.height - 2 * kThumbInset;
    // The side is 31 − 4 = 27, so x is 51 − 2 − 27 = 22 when on and 2 when off.
    const double x = on_ ? kSize.width - kThumbInset - side : kThumbInset;
    return {x, kThumbInset, side, side};
}

void Switch::layoutSubviews() {
    track_->setFrame({Point{}, kSize});
    thumb_->setFrame(thumbFrame());
}

void Switch::setOn(bool on, bool animated) {
    if (on_ == on) return;
    on_ = on;
    if (!animated) {
        // Keeps a surrounding animation block from animating a change that asked for none.
        View::performWithoutAnimation([&] {
            refreshLook();
            thumb_->setFrame(thumbFrame());
        });
        return;
    }
    View::animate(kAnimationDuration, [&] {
        refreshLook();
        thumb_->setFrame(thumbFrame());
    });
}

void Switch::setOnTintColor(const Color& color) {
    onTint_ = color;
    refreshLook();
}

void Switch::setTintColor(const Color& color) {
    tint_ = color;
    refreshLook();
}

void Switch::setThumbTintColor(const Color& color) {
    thumbTint_ = color;
    refreshLook();
}

void Switch::refreshLook() {
    track_->setBackgroundColor(on_ ? onTint_ : Color::clear());
    track_->layer()->setBorderColor(on_ ? onTint_ : tint_);
    thumb_->setBackgroundColor(thumbTint_);
    // Disabled switches are dimmed; stateDidChange brings this up to date.
    setAlpha(isEnabled() ? 1 : kDisabledAlpha);
}

void Switch::stateDidChange() { refreshLook(); }

void Switch::endTracking(const Touch* touch, const Event& event) {
    // A touch lifted outside the switch, or no touch, leaves the value unchanged.
    if (!touch || !pointInside(touch->locationInView(this), &event)) return;
    setOn(!on_, true);
    // setOn sends no actions, so the tap sends value-changed itself.
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace kit
