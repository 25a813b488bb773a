/*
 * Factory functions that build layer animations for press feedback, bounces, shakes, elastic
 * moves, tile image changes, appearing and disappearing views, counters and screen slides. Most
 * are put together from two local helpers, keyframes and basic, and several are combined into
 * groups whose duration is set here. The press and release pair shares one animation key: pressing
 * adds a held scale-down under that key, and releasing removes it and plays the way back. The
 * counter groups set their begin time from the current media time, so their delay counts from the
 * moment they are built. Several values are worked out in single precision and widened to double.
 */
#include "ui/animation/VLAnimation.h"

#include "kit/foundation/Clock.h"
#include "kit/layers/BasicAnimation.h"

#include <cmath>

namespace velmora {

using kit::AnimationGroup;
using kit::AnimationValue;
using kit::BasicAnimation;
using kit::KeyframeAnimation;
using kit::Point;
using kit::TimingFunction;

namespace {

// The standard ratios are single-precision values widened to double.
const double kShakeRatio = static_cast<double>(0.08f);
const double kBounceRatio = static_cast<double>(0.04f);
// Length of every group that bounceAnimation returns.
const double kBounceDuration = 0.4;

// Callers pass one timing function fewer than values, one for each gap between key times;
// hideExtraCounter passes none.
std::shared_ptr<KeyframeAnimation> keyframes(const std::string& keyPath, std::vector<AnimationValue> values,
                                             std::vector<double> keyTimes,
                                             std::vector<TimingFunction> timings) {
    auto k = KeyframeAnimation::make(keyPath);
    k->setValues(std::move(values));
    k->setKeyTimes(std::move(keyTimes));
    k->setTimingFunctions(std::move(timings));
    return k;
}

// The default duration of 0 is kept by every caller that omits it; each of those puts the
// animation inside a group that has a duration of its own.
std::shared_ptr<BasicAnimation> basic(const std::string& keyPath, AnimationValue from, AnimationValue to,
                                      std::optional<TimingFunction> timing = std::nullopt,
                                      double duration = 0) {
    auto a = BasicAnimation::make(keyPath, std::move(from), std::move(to), duration);
    a->setTimingFunction(timing);
    return a;
}

// Whether a property named by the key path holds a point (the others hold numbers here).
bool takesPoints(const std::string& keyPath) {
    return keyPath == "position" || keyPath == "anchorPoint";
}

// Nearest whole number in single precision, halves away from zero.
double roundFloat(double v) {
    return static_cast<double>(std::round(static_cast<float>(v)));
}

} // namespace

const std::string VLAnimation::kPressedAnimationKey = "pressed_animation";
// Scale a pressed control shrinks to; the single-precision value is widened to double.
const double VLAnimation::kPressScale = static_cast<double>(0.96f);

std::shared_ptr<KeyframeAnimation> VLAnimation::tapFeedbackAnimationWithScale(double scale) {
    // The scale dips to `scale` at 40% of 0.25 s, that is at 0.1 s, and is back to 1 at 0.25 s.
    auto k = keyframes("transform.scale", {1.0, scale, 1.0}, {0, 0.4, 1},
                       {TimingFunction::easeOut(), TimingFunction::easeInEaseOut()});
    k->setDuration(0.25);
    return k;
}

std::shared_ptr<KeyframeAnimation> VLAnimation::tapFeedbackAnimation() {
    return tapFeedbackAnimationWithScale(kPressScale);
}

void VLAnimation::pressedAnimationOnLayer(kit::Layer& layer) {
    // A second press while one is held adds nothing, so presses never stack.
    if (layerHasPressedAnimation(layer)) return;
    auto press = basic("transform.scale", 1.0, kPressScale, TimingFunction::easeOut(), 0.1);
    press->hold();
    layer.addAnimation(press, kPressedAnimationKey);
}

bool VLAnimation::layerHasPressedAnimation(const kit::Layer& layer) {
    return layer.animationForKey(kPressedAnimationKey) != nullptr;
}

bool VLAnimation::releaseAnimationOnLayer(kit::Layer& layer) {
    return releaseAnimationOnLayerForce(layer, false);
}

bool VLAnimation::releaseAnimationOnLayerForce(kit::Layer& layer, bool force) {
    // Without force, a layer that has no press animation is left alone and false is returned. With
    // force, the scale-back plays anyway.
    if (!layerHasPressedAnimation(layer) && !force) return false;
    layer.removeAnimationForKey(kPressedAnimationKey);
    // The scale-back is added without the pressed key, so layerHasPressedAnimation reads false as
    // soon as release returns.
    layer.addAnimation(basic("transform.scale", kPressScale, 1.0, TimingFunction::easeOut(), 0.1));
    return true;
}

// The wiggle runs o, o + r/0.8, o − r, o + r/1.6, o at the quarters, so o = 0 and r = 0.08 give 0,
// 0.1, −0.08, 0.05, 0. The back-and-forth runs p, p + q, p. Each part is built only if its key
// path is given, and the result is null when neither is given.
std::shared_ptr<AnimationGroup>
VLAnimation::bounceAnimation(const std::optional<std::string>& wiggleKeyPath, double o, double r,
                             const std::optional<std::string>& backAndForthKeyPath, double p, double q) {
    std::vector<kit::AnimationPtr> members;
    if (wiggleKeyPath)
        members.push_back(keyframes(*wiggleKeyPath, {o, o + r / 0.8, o - r, o + r / 1.6, o},
                                    {0, 0.25, 0.5, 0.75, 1},
                                    {TimingFunction::easeOut(), TimingFunction::easeInEaseOut(),
                                     TimingFunction::easeInEaseOut(), TimingFunction::easeIn()}));
    if (backAndForthKeyPath)
        members.push_back(keyframes(*backAndForthKeyPath, {p, p + q, p}, {0, 0.5, 1},
                                    {TimingFunction::easeInEaseOut(), TimingFunction::easeInEaseOut()}));
    if (members.empty()) return nullptr;
    return AnimationGroup::make(std::move(members), kBounceDuration);
}

std::shared_ptr<AnimationGroup> VLAnimation::shakeAndBounceAnimation() {
    return bounceAnimation("transform.rotation", 0, kShakeRatio, "transform.scale", 1, kBounceRatio);
}

std::shared_ptr<AnimationGroup> VLAnimation::tileBounceAnimation(double ratio) {
    auto scale = bounceAnimation("transform.scale", 1, ratio, std::nullopt, 0, 0);
    // The shadow bounces by 1.2 × ratio: a ratio of 0.05 peaks at 0.06 / 0.8 = 0.075. Both parts
    // come from bounceAnimation, so the outer group takes the 0.4 s scale duration.
    auto shadow = bounceAnimation("shadowOpacity", 0, 1.2 * ratio, std::nullopt, 0, 0);
    return AnimationGroup::make({scale, shadow}, scale->duration());
}

std::shared_ptr<AnimationGroup> VLAnimation::shakeAnimationWithOffset(double offset) {
    return bounceAnimation("transform.rotation", offset, kShakeRatio, std::nullopt, 0, 0);
}

std::shared_ptr<AnimationGroup> VLAnimation::bounceAnimationWithOffset(double offset) {
    return bounceAnimation(std::nullopt, 0, 0, "transform.scale", offset, kBounceRatio);
}

std::shared_ptr<KeyframeAnimation> VLAnimation::elasticAnimationFromPositionToPosition(Point from, Point to) {
    return elasticAnimation("position", from, to);
}

std::shared_ptr<AnimationGroup>
VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale(const std::vector<kit::ImagePtr>& images,
                                                             const std::vector<double>& delays, bool scale) {
    // Each delay marks one change from images[i] to images[i + 1], so there must be exactly one
    // more image than delays; otherwise the result is null.
    if (images.empty() || images.size() != delays.size() + 1) return nullptr;
    // Each change lasts 0.25 s, and total ends the last change exactly at key time 1. For delays
    // {0.1, 0.4}: total = 0.65, step ≈ 0.385 and half ≈ 0.192. The key times come out as 0.154,
    // 0.346, 0.538 and 0.615, 0.808, 1.0.
    double total = delays.empty() ? 0.25 : delays.back() + 0.25;
    double step = 0.25 / total;
    double half = step / 2;
    std::vector<double> keyTimes{0};
    std::vector<AnimationValue> scales{1.0};
    std::vector<AnimationValue> contents{images[0]};
    std::vector<TimingFunction> timings{TimingFunction::defaultCurve()};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        double t = delays[i] / total;
        keyTimes.insert(keyTimes.end(), {t, t + half, t + step});
        scales.insert(scales.end(), {1.0, kPressScale, 1.0});
        // The next image is the keyframe value from the dip onwards, where the scale is lowest at
        // kPressScale.
        contents.insert(contents.end(), {images[i], images[i + 1], images[i + 1]});
        timings.insert(timings.end(), {TimingFunction::easeOut(), TimingFunction::easeInEaseOut()});
        // There is one default curve before the first change and one between each pair of changes,
        // plus two curves inside each change. That makes 3n timings for the 3n + 1 values.
        if (i + 1 < delays.size()) timings.push_back(TimingFunction::defaultCurve());
    }
    auto contentsKeyframes = keyframes("contents", std::move(contents), keyTimes, timings);
    // Without scale, only the image keyframes play, over the same total.
    if (!scale) return AnimationGroup::make({contentsKeyframes}, total);
    auto scaleKeyframes = keyframes("transform.scale", std::move(scales), keyTimes, timings);
    return AnimationGroup::make({scaleKeyframes, contentsKeyframes}, total);
}

std::shared_ptr<AnimationGroup> VLAnimation::standardAppearanceAnimationAfterDelay(double delay) {
    return standardAppearanceAnimationAfterDelayScaleRatio(delay, 0);
}

std::shared_ptr<AnimationGroup> VLAnimation::standardAppearanceAnimationAfterDelayScaleRatio(double delay,
                                                                                             double ratio) {
    // A ratio of 0 means the default 0.6, so a caller can never ask to start from scale 0.
    if (ratio == 0) ratio = 0.6;
    // For a scale path only the x of each point is used, so this runs from ratio to 1 and the y
    // values play no part.
    auto elastic = elasticAnimation("transform.scale", {ratio, 0}, {1, 2});
    elastic->setBeginTime(delay);
    double total = elastic->duration() + delay;
    // Opacity stays 0 until key time t and then jumps to 1, so the view shows the moment its scale
    // starts to grow.
    double t = delay / total;
    auto opacity =
        keyframes("opacity", {0.0, 0.0, 1.0, 1.0}, {0, t, t, 1},
                  {TimingFunction::linear(), TimingFunction::easeInEaseOut(), TimingFunction::linear()});
    return AnimationGroup::make({elastic, opacity}, total);
}

std::shared_ptr<AnimationGroup> VLAnimation::standardDisappearanceAnimation() {
    // Both members keep duration 0 and run within the 0.1 s group.
    return AnimationGroup::make({basic("transform.scale", 1.0, 0.6), basic("opacity", 1.0, 0.0)}, 0.1);
}

std::shared_ptr<KeyframeAnimation> VLAnimation::elasticAnimation(const std::string& keyPath, Point from,
                                                                 Point to) {
    // Builds overshoots that alternate around the target, halving each time, until an offset is no
    // longer than 0.5. From (0, 0) to (8, 0) this gives 0, 10, 7, 8.5, 8. The loop runs at least
    // once, so there are always at least three points and n − 1 is never 0.
    std::vector<Point> points{from};
    double dx = (to.x - from.x) / 2, dy = (to.y - from.y) / 2;
    double sign = -1;
    do {
        sign = -sign;
        dx /= 2;
        dy /= 2;
        points.push_back({to.x + sign * dx, to.y + sign * dy});
    } while (std::hypot(static_cast<float>(dx), static_cast<float>(dy)) > 0.5f);
    points.push_back(to);

    std::size_t n = points.size();
    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;
    std::vector<TimingFunction> timings;
    bool asPoints = takesPoints(keyPath);
    for (std::size_t i = 0; i < n; ++i) {
        values.push_back(asPoints ? AnimationValue(points[i]) : AnimationValue(points[i].x));
        // Key times are spread evenly, worked out in float: five points give 0, 0.25, 0.5, 0.75,
        // 1.
        keyTimes.push_back(static_cast<double>(static_cast<float>(i) / static_cast<float>(n - 1)));
        if (i + 1 < n)
            timings.push_back(i == 0 ? TimingFunction::easeOut() : TimingFunction::easeInEaseOut());
    }
    auto k = keyframes(keyPath, std::move(values), std::move(keyTimes), std::move(timings));
    // 0.09 s per point, so five points last 0.45 s.
    k->setDuration(static_cast<double>(n) * 0.09);
    return k;
}

std::shared_ptr<AnimationGroup> VLAnimation::alertViewAppearance() {
    // The fade keeps duration 0 and so runs within the 0.4 s group alongside the scale keyframes.
    auto fade = basic("opacity", 0.0, 1.0, TimingFunction::easeInEaseOut());
    auto scale = keyframes("transform.scale", {0.9, 1.04, 1.0}, {0, 0.5, 1},
                           {TimingFunction::easeInEaseOut(), TimingFunction::easeInEaseOut()});
    return AnimationGroup::make({fade, scale}, 0.4);
}

std::shared_ptr<AnimationGroup> VLAnimation::alertViewDisappearance() {
    return AnimationGroup::make({basic("opacity", 1.0, 0.0, TimingFunction::easeInEaseOut()),
                                 basic("transform.scale", 1.0, 0.94, TimingFunction::easeInEaseOut())},
                                0.25);
}

std::shared_ptr<KeyframeAnimation> VLAnimation::positionAnimation(Point from, Point to, double duration) {
    // Both control points lie halfway along the longer axis, keeping the start's other coordinate,
    // and a tie goes to x. From (0, 0) to (100, 30) the control point is (50, 0).
    Point control = std::fabs(to.x - from.x) >= std::fabs(to.y - from.y)
                        ? Point{from.x + roundFloat((to.x - from.x) / 2), from.y}
                        : Point{from.x, from.y + roundFloat((to.y - from.y) / 2)};
    auto k = KeyframeAnimation::make("position");
    k->setPath(kit::AnimationPath::cubic(from, control, control, to));
    k->setTimingFunction(TimingFunction::easeInEaseOut());
    k->setDuration(duration);
    // Keeps the end position shown after the path finishes.
    k->setFillMode(kit::FillMode::Forwards);
    return k;
}

std::shared_ptr<AnimationGroup> VLAnimation::extraCounterBounceFromScaleToScaleWithDelay(double a, double b,
                                                                                         double delay) {
    auto fadeIn = BasicAnimation::make("opacity");
    fadeIn->setToValue(1.0);
    fadeIn->setDuration(0.125);
    fadeIn->hold();
    auto pop = keyframes("transform.scale", {a, b + (b - a) / 2, b}, {0, 0.5, 1},
                         {TimingFunction::easeOut(), TimingFunction::easeInEaseOut()});
    pop->setDuration(0.25);
    pop->hold();
    auto group = AnimationGroup::make({fadeIn, pop}, 0.25);
    group->setBeginTime(kit::Clock::mediaTime() + delay);
    group->hold();
    return group;
}

std::shared_ptr<AnimationGroup> VLAnimation::hideExtraCounter(double delay, Point from, Point to,
                                                              double pauseDuration) {
    // The flight takes 0.0022 s per point of distance, so 500 points take 1.1 s. After it, the
    // wait holds the layer at `to` for pauseDuration, while the shadow rises to 0.8 and back
    // during the flight alone.
    float distance = std::hypot(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y));
    double move = static_cast<double>(distance) * 0.0022;
    double total = move + pauseDuration;
    auto flight = positionAnimation(from, to, move);
    auto wait = BasicAnimation::make("position", to, to, pauseDuration);
    wait->setBeginTime(move);
    auto shadow = keyframes("shadowOpacity", {0.0, 0.8, 0.0}, {0, 0.5, 1}, {});
    shadow->setDuration(move);
    auto group = AnimationGroup::make({flight, wait, shadow}, total);
    group->setBeginTime(kit::Clock::mediaTime() + delay);
    group->hold();
    return group;
}

void VLAnimation::forwardTransitionAnimation(double size, double endPosition, double duration,
                                             std::weak_ptr<kit::AnimationDelegate> delegate,
                                             bool horizontalDirection,
                                             const std::function<void(kit::AnimationPtr)>& toAnimation,
                                             const std::function<void(kit::AnimationPtr)>& fromAnimation) {
    // The incoming layer starts at 1.5 × size, reaches endPosition halfway, overshoots by 40 at
    // three quarters, then settles. Only this slide carries the delegate and stays on the layer
    // after it ends.
    if (toAnimation) {
        auto slide =
            keyframes(horizontalDirection ? "position.x" : "position.y",
                      {1.5 * size, endPosition, endPosition + 40, endPosition}, {0, 0.5, 0.75, 1},
                      {TimingFunction::linear(), TimingFunction::easeOut(), TimingFunction::easeIn()});
        slide->setDuration(duration);
        slide->setDelegate(std::move(delegate));
        slide->setRemovedOnCompletion(false);
        toAnimation(slide);
    }
    // The outgoing layer dims to 0.8 by halfway and stays there. Each part is built only if its
    // callback is given.
    if (fromAnimation) {
        auto dim = keyframes("opacity", {1.0, 0.8, 0.8}, {0, 0.5, 1},
                             {TimingFunction::easeOut(), TimingFunction::linear()});
        dim->setDuration(duration);
        fromAnimation(dim);
    }
}

} // namespace velmora
