#pragma once

#include "kit/foundation/Observation.h"
#include "kit/views/InteractiveTransitioning.h"

#include <memory>

namespace kit {

class Layer;
class ViewControllerContextTransitioning;

/// Drives a transition's animator by a fraction (a finger's progress): the animations in the
/// container are paused on the clock and shown at that fraction of the animator's duration. On
/// finish they run on to their end from where they are, on cancel back to their start (after which
/// the transition completes as cancelled and everything is as it was before). The container's clock
/// is given back untouched before the animator hears that its animations ended, so whatever the
/// screens start then runs on the ordinary clock.
class PercentDrivenInteractiveTransition : public InteractiveTransitioning {
public:
    PercentDrivenInteractiveTransition();
    ~PercentDrivenInteractiveTransition() override;

    void
    startInteractiveTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) override;
    /// Shows the animations at `percent` (clamped to 0...1) while the transition is being driven.
    void updateInteractiveTransition(double percent);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();

    double percentComplete() const { return percent_; }
    /// The animator's duration (0 before the start).
    double duration() const { return duration_; }
    /// The context being driven.
    std::shared_ptr<ViewControllerContextTransitioning> context() const { return context_.lock(); }

private:
    enum class Phase { Idle, Driving, Finishing, Cancelling, Done };
    struct Timing {
        double speed = 1;
        double beginTime = 0;
        double timeOffset = 0;
    };

    Layer* containerLayer() const;
    /// The container's local time on its own clock (as if it had never been paused).
    double unpausedTime(double mediaTime) const;
    void runTo(double target);
    bool step(double mediaTime);
    void handBackClock();

    std::weak_ptr<ViewControllerContextTransitioning> context_;
    Phase phase_ = Phase::Idle;
    Timing original_;
    double startTime_ = 0; // the container's local time when the animations were added
    double duration_ = 0;
    double percent_ = 0;
    double runFrom_ = 0;
    double runTarget_ = 0;
    double runStartMedia_ = 0;
    Observation frames_;
};

} // namespace kit
