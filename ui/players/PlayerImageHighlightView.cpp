/*
 * Draws the turn ring and switches it on and off. `drawRect` strokes three quarters of a circle
 * inset by the line width and turns it so the gap sits below, doing nothing without a colour.
 * `setHighlightAnimated` either pops the ring in with a keyframe scale, shrinks and fades it with
 * a group, or sets the end state at once. Before adding each animation it sets the layer's own
 * opacity to the end value.
 */
#include "ui/players/PlayerImageHighlightView.h"

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Context.h"
#include "kit/graphics/Path.h"
#include "kit/layers/AnimationGroup.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/KeyframeAnimation.h"
#include "kit/layers/Layer.h"
#include "kit/layers/Transaction.h"

#include <numbers>

namespace velmora {

namespace {

// The scale the pop-in starts from and the fade-out shrinks to, so a ring that goes out and comes
// back meets itself at the same size.
constexpr double kHiddenScale = 0.86;

// Overshoots to 1.112, dips to 0.958 and settles at 1 over 0.4 s; with key times 0, 0.35, 0.7, 1
// the turns fall at 0.14 s and 0.28 s, and each of the three timing functions covers one of the
// three spans.
std::shared_ptr<kit::KeyframeAnimation> ringPopIn() {
    auto pop = kit::KeyframeAnimation::make("transform.scale");
    pop->setValues({kHiddenScale, 1.112, 0.958, 1.0});
    pop->setKeyTimes({0, 0.35, 0.7, 1});
    pop->setTimingFunctions({kit::TimingFunction::easeOut(), kit::TimingFunction::easeInEaseOut(),
                             kit::TimingFunction::easeInEaseOut()});
    pop->setDuration(0.4);
    pop->hold();
    return pop;
}

std::shared_ptr<kit::AnimationGroup> ringFadeOut() {
    // Only a to-value is set, so the shrink starts from whatever scale the layer shows when it is
    // added.
    auto shrink = kit::BasicAnimation::make("transform.scale");
    shrink->setToValue(kHiddenScale);
    shrink->setTimingFunction(kit::TimingFunction::easeOut());
    shrink->hold();
    auto fade = kit::BasicAnimation::make("opacity", 1.0, 0.0);
    fade->setTimingFunction(kit::TimingFunction::easeOut());
    fade->hold();
    auto group = kit::AnimationGroup::make({shrink, fade});
    group->hold();
    return group;
}

} // namespace

PlayerImageHighlightView::PlayerImageHighlightView() {
    setBackgroundColor(kit::Color::clear());
}

void PlayerImageHighlightView::setLineWidth(double lineWidth) {
    lineWidth_ = lineWidth;
    setNeedsDisplay();
}

void PlayerImageHighlightView::setColor(std::optional<kit::Color> color) {
    color_ = std::move(color);
    setNeedsDisplay();
}

void PlayerImageHighlightView::drawRect(kit::Context& context, const kit::Rect&) {
    // Without a colour the ring has no stroke at all, so a highlighted but uncoloured ring stays
    // invisible.
    if (!color_) return;
    double w = bounds().width();
    double h = bounds().height();
    kit::Point centre{w / 2, h / 2};
    constexpr double pi = std::numbers::pi;
    kit::Path ring;
    ring.moveTo({w / 2, h - lineWidth_});
    // From straight below round to the left: three quarters of the circle, counter-clockwise on screen.
    ring.addArc(centre, w / 2 - lineWidth_, pi / 2, pi, false);
    // Turned so that the open quarter is centred below the avatar.
    auto turn = kit::AffineTransform::translation(centre.x, centre.y)
                    .rotated(-pi / 4)
                    .translated(-centre.x, -centre.y);
    // Round caps soften both ends of the open quarter.
    context.setLineWidth(lineWidth_);
    context.setLineCap(kit::LineCap::Round);
    context.setStrokeColor(*color_);
    context.strokePath(ring.applying(turn));
}

void PlayerImageHighlightView::setHighlightAnimated(bool highlight, bool animated) {
    // Each animated branch first removes the other key, so a pop and a fade never run on the layer
    // together.
    auto& ring = *layer();
    if (animated && highlight) {
        ring.removeAnimationForKey(kHideAnimationKey);
        ring.setOpacity(1);
        ring.addAnimation(ringPopIn(), kShowAnimationKey);
    } else if (animated) {
        ring.removeAnimationForKey(kShowAnimationKey);
        ring.setOpacity(0);
        ring.addAnimation(ringFadeOut(), kHideAnimationKey);
    } else {
        ring.removeAnimationForKey(kShowAnimationKey);
        ring.removeAnimationForKey(kHideAnimationKey);
        // Without actions, the transform reset and opacity change show at once instead of
        // animating; the identity transform also undoes a scale left by a removed animation.
        kit::Transaction::withoutActions([&] {
            ring.setTransform(kit::AffineTransform::identity());
            ring.setOpacity(highlight ? 1 : 0);
        });
    }
    // The flag is stored in every branch, including an unanimated hide.
    highlight_ = highlight;
}

} // namespace velmora
