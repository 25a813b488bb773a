/*
 * Holds the timing shared by all animations and turns a parent time into a point within one pass.
 * effectiveDuration replaces 0 with the group's duration or the default. activeDuration adds the
 * repeats. localTime applies begin, speed, offset and fill, then folds the result into a pass,
 * reversing alternate passes. apply passes that through the timing function to the subclass's
 * applyProgress. notifyStop tells the delegate, then the completion.
 */
#include "kit/layers/Animation.h"

#include "kit/layers/LayerProperties.h"

#include <cmath>

namespace kit {

void Animation::hold() {
    fillMode_ = FillMode::Forwards;
    removedOnCompletion_ = false;
}

double Animation::effectiveDuration(double inherited) const {
    if (duration_ > 0) return duration_;
    return inherited > 0 ? inherited : kDefaultDuration;
}

double Animation::activeDuration(double inherited) const {
    double d = effectiveDuration(inherited);
    // A repeat duration takes precedence over a repeat count. For example, d = 0.5 with a count of
    // 3 and autoreverse gives 0.5 × 3 × 2 = 3.
    if (repeatDuration_ > 0) return repeatDuration_;
    double passes = repeatCount_ > 0 ? repeatCount_ : 1;
    if (std::isinf(passes) || passes >= std::numeric_limits<float>::max())
        return std::numeric_limits<double>::infinity();
    return d * passes * (autoreverses_ ? 2 : 1);
}

std::optional<double> Animation::localTime(double parentTime, double inherited) const {
    double d = effectiveDuration(inherited);
    double active = activeDuration(inherited);
    double t = (parentTime - beginTime_) * speed_ + timeOffset_;
    bool atEnd = false;
    if (t < 0) {
        if (fillMode_ != FillMode::Backwards && fillMode_ != FillMode::Both) return std::nullopt;
        t = 0;
    } else if (t >= active) {
        if (fillMode_ != FillMode::Forwards && fillMode_ != FillMode::Both) return std::nullopt;
        t = active;
        atEnd = true;
    }
    // Passes of length d; with autoreverses every second pass runs backwards.
    double passes = t / d;
    double pass = std::floor(passes);
    double fraction = passes - pass;
    // At the held end, t = 2 with d = 1 would land on pass 2 at fraction 0 and show the start.
    // Stepping back to pass 1 at fraction 1 shows the last pass's end.
    if (atEnd && fraction == 0 && pass > 0) {
        pass -= 1;
        fraction = 1;
    }
    // With d = 1, t = 1.25 falls in pass 1, which runs backwards, so the fraction becomes 0.75.
    if (autoreverses_ && std::fmod(pass, 2) == 1) fraction = 1 - fraction;
    return fraction * d;
}

void Animation::apply(LayerProperties& properties, double parentTime, double inheritedDuration,
                      const ResolvedValues& resolved) const {
    auto t = localTime(parentTime, inheritedDuration);
    if (!t) return;
    double d = effectiveDuration(inheritedDuration);
    double fraction = d > 0 ? *t / d : 1;
    double progress = timingFunction_ ? timingFunction_->evaluate(fraction) : fraction;
    applyProgress(properties, progress * d, d, progress, resolved);
}

void Animation::resolve(const LayerProperties&, ResolvedValues&) const {}

void Animation::notifyStop(bool finished) {
    // shared_from_this requires this animation to be owned by a shared_ptr, and keeps it alive
    // while the delegate runs.
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->animationDidStop(self, finished);
    if (completion_) {
        // Calls a copy, so the completion stays intact even if the call replaces or clears
        // completion_.
        auto completion = completion_;
        completion(finished);
    }
}

} // namespace kit
