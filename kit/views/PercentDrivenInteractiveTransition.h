#pragma once

#include "kit/foundation/Observation.h"
#include "kit/views/InteractiveTransitioning.h"

#include <memory>

namespace kit {

class ViewControllerContextTransitioning;

/// Drives a transition's animator by a fraction (a finger's progress): the animations in the
/// container are paused on the clock and shown at that fraction of the animator's duration; on
/// finish they run on to their end from where they are, on cancel back to their start, after which
/// the transition completes as cancelled and everything is as it was before.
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
    /// The context being driven (until the driver lets go of it).
    std::shared_ptr<ViewControllerContextTransitioning> context() const { return context_.lock(); }

private:
    enum class Phase { Idle, Driving, Finishing, Cancelling };

    void stepBack(double mediaTime);
    void endCancel();
    double parentTime() const;

    std::weak_ptr<ViewControllerContextTransitioning> context_;
    Phase phase_ = Phase::Idle;
    double startTime_ = 0; // the container's local time when the animations were added
    double duration_ = 0;
    double percent_ = 0;
    double cancelFromOffset_ = 0;
    double cancelStartMedia_ = 0;
    Observation frames_;
};

} // namespace kit
