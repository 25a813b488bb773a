/*
 * Finds the keyframe segment that covers a moment and the fraction within it, then writes the
 * value there, taken from the path when one is set and from the value list otherwise.
 */
#include "kit/layers/KeyframeAnimation.h"

#include "kit/layers/LayerProperties.h"

namespace kit {

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::make(std::string keyPath) {
    return std::make_shared<KeyframeAnimation>(std::move(keyPath));
}

// Given key times count only when there is one per keyframe; otherwise keyframe i of n sits at
// i/(n-1), so three keyframes fall at 0, 0.5 and 1.
double KeyframeAnimation::keyTime(std::size_t i, std::size_t count) const {
    if (keyTimes_.size() == count) return keyTimes_[i];
    return count < 2 ? 0 : static_cast<double>(i) / static_cast<double>(count - 1);
}

std::optional<KeyframeAnimation::Position> KeyframeAnimation::locate(std::size_t count,
                                                                     double progress) const {
    if (count == 0) return std::nullopt;
    if (count == 1) return Position{0, 0};
    // The latest segment that covers the moment wins (see the class comment).
    for (std::size_t i = count - 1; i-- > 0;) {
        double start = keyTime(i, count), end = keyTime(i + 1, count);
        if (start > end || progress < start || progress > end) continue;
        // A zero-length segment counts as reached; discrete mode gives 1 only at a segment's end,
        // so each value holds until the next key time.
        double fraction = end > start ? (progress - start) / (end - start) : 1;
        if (calculation_ == Calculation::Discrete) return Position{i, fraction >= 1 ? 1.0 : 0.0};
        if (i < timingFunctions_.size()) fraction = timingFunctions_[i].evaluate(fraction);
        return Position{i, fraction};
    }
    // With no covering segment, the first value shows before the first key time and the end of the
    // last segment shows otherwise.
    if (progress < keyTime(0, count)) return Position{0, 0};
    return Position{count - 2, 1};
}

void KeyframeAnimation::applyProgress(LayerProperties& properties, double, double, double progress,
                                      const ResolvedValues&) const {
    auto keyPath = parsedKeyPath();
    if (!keyPath) return;
    if (path_) {
        std::size_t count = path_->segments.size() + 1;
        auto at = locate(count, progress);
        if (!at) return;
        if (count == 1) {
            properties.setValue(*keyPath, path_->start);
            return;
        }
        properties.setValue(*keyPath, path_->pointOnSegment(at->segment, at->fraction));
        return;
    }
    auto at = locate(values_.size(), progress);
    if (!at) return;
    if (values_.size() == 1) {
        properties.setValue(*keyPath, values_[0]);
        return;
    }
    properties.setInterpolated(*keyPath, values_[at->segment], values_[at->segment + 1], at->fraction);
}

} // namespace kit
