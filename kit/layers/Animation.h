#pragma once

#include "kit/layers/AnimationDelegate.h"
#include "kit/layers/FillMode.h"
#include "kit/layers/TimingFunction.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace kit {

struct LayerProperties;
class ResolvedValues;

/// The timing every animation shares (begin, duration, speed, repeats, fill) and its completion.
/// Added to a layer, an animation belongs to it: change it no further.
class Animation : public std::enable_shared_from_this<Animation> {
public:
    /// What a duration of 0 means outside a group; inside a group it means the group's duration.
    static constexpr double kDefaultDuration = 0.25;
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    virtual ~Animation() = default;

    /// Outside a group: 0 means "when added", any other value is a media time. Inside a group:
    /// seconds from the group's start.
    double beginTime() const { return beginTime_; }
    void setBeginTime(double t) { beginTime_ = t; }
    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    double speed() const { return speed_; }
    void setSpeed(double s) { speed_ = s; }
    double timeOffset() const { return timeOffset_; }
    void setTimeOffset(double t) { timeOffset_ = t; }
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    double repeatDuration() const { return repeatDuration_; }
    void setRepeatDuration(double d) { repeatDuration_ = d; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool on) { autoreverses_ = on; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    /// Paces the whole animation; none is linear.
    const std::optional<TimingFunction>& timingFunction() const { return timingFunction_; }
    void setTimingFunction(std::optional<TimingFunction> f) { timingFunction_ = f; }
    /// True (the default): the layer drops the animation when it ends. Groups' members ignore it.
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool on) { removedOnCompletion_ = on; }
    /// Shorthand for fill mode forwards and not removed on completion: the last value stays.
    void hold();

    /// Held weakly: the delegate's owner keeps it alive. Members of a group are not told.
    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AnimationDelegate> d) { delegate_ = std::move(d); }
    /// Runs after the delegate when the animation stops, with the same finished flag.
    void setCompletion(std::function<void(bool finished)> completion) { completion_ = std::move(completion); }

    /// The duration with 0 replaced by the inherited one (the group's) or the default.
    double effectiveDuration(double inherited = 0) const;
    /// How long the animation is active from its begin, repeats included (may be infinite).
    double activeDuration(double inherited = 0) const;
    /// The time within one pass (0...duration) at the parent's time, before the timing function;
    /// none when the animation shows nothing then.
    std::optional<double> localTime(double parentTime, double inherited = 0) const;

    /// Applies the animation's values at the parent's time (the layer's media time for a top-level
    /// animation, with `beginTime` as given).
    void apply(LayerProperties& properties, double parentTime, double inheritedDuration,
               const ResolvedValues& resolved) const;
    /// Records the start values that depend on the layer at the moment the animation is added.
    virtual void resolve(const LayerProperties& current, ResolvedValues& resolved) const;

    /// Tells the delegate, then the completion.
    void notifyStop(bool finished);

protected:
    /// Applies the values at `progress` (0...1, after the timing function) of one pass.
    virtual void applyProgress(LayerProperties& properties, double localTime, double duration,
                               double progress, const ResolvedValues& resolved) const = 0;

private:
    double beginTime_ = 0;
    double duration_ = 0;
    double speed_ = 1;
    double timeOffset_ = 0;
    double repeatCount_ = 0;
    double repeatDuration_ = 0;
    bool autoreverses_ = false;
    FillMode fillMode_ = FillMode::Removed;
    std::optional<TimingFunction> timingFunction_;
    bool removedOnCompletion_ = true;
    std::weak_ptr<AnimationDelegate> delegate_;
    std::function<void(bool)> completion_;
};

using AnimationPtr = std::shared_ptr<Animation>;

} // namespace kit
