#pragma once

#include "kit/layers/AnimationPath.h"
#include "kit/layers/AnimationValue.h"
#include "kit/layers/PropertyAnimation.h"
#include "kit/layers/TimingFunction.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

/// Moves one property through a list of values (or a point along a path) at key times.
///
/// Key times are fractions of the duration, one per value; without them (or with a count that does
/// not match) the values are spread evenly. Key times may go backwards (a later keyframe set before
/// an earlier one): at any moment the latest segment whose span covers it decides the value, so a
/// later keyframe overrides the end of an earlier segment that it overlaps. Before the first key
/// time the first value shows, after the last one the last value. A segment without a timing
/// function of its own is linear.
class KeyframeAnimation : public PropertyAnimation {
public:
    enum class Calculation { Linear, Discrete };

    static std::shared_ptr<KeyframeAnimation> make(std::string keyPath);
    explicit KeyframeAnimation(std::string keyPath)
        : PropertyAnimation(std::move(keyPath)) {}

    const std::vector<AnimationValue>& values() const { return values_; }
    void setValues(std::vector<AnimationValue> values) { values_ = std::move(values); }
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> times) { keyTimes_ = std::move(times); }
    const std::vector<TimingFunction>& timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(std::vector<TimingFunction> functions) {
        timingFunctions_ = std::move(functions);
    }
    Calculation calculationMode() const { return calculation_; }
    void setCalculationMode(Calculation mode) { calculation_ = mode; }
    /// A path for a point property; when set it wins over the values, and each of its segments
    /// takes an equal share of the time unless key times (one per segment end) say otherwise.
    const std::optional<AnimationPath>& path() const { return path_; }
    void setPath(std::optional<AnimationPath> p) { path_ = std::move(p); }

protected:
    void applyProgress(LayerProperties& properties, double localTime, double duration, double progress,
                       const ResolvedValues& resolved) const override;

private:
    struct Position {
        std::size_t segment;
        double fraction;
    };
    /// The segment and the eased fraction within it at `progress`, for `count` keyframes.
    std::optional<Position> locate(std::size_t count, double progress) const;
    double keyTime(std::size_t i, std::size_t count) const;

    std::vector<AnimationValue> values_;
    std::vector<double> keyTimes_;
    std::vector<TimingFunction> timingFunctions_;
    Calculation calculation_ = Calculation::Linear;
    std::optional<AnimationPath> path_;
};

} // namespace kit
