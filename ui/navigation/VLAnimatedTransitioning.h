#pragma once

#include "kit/views/AnimatedTransitioning.h"
#include "kit/views/ViewControllerContextTransitioning.h"

#include <memory>

namespace kit {
class ViewController;
}

namespace velmora {

/// The base of the game's screen animators: the two durations, the direction, and the transition
/// calls to the two screens (will to the outgoing then the incoming screen, did the other way round).
class VLAnimatedTransitioning : public kit::AnimatedTransitioning {
public:
    explicit VLAnimatedTransitioning(bool forward = true)
        : forward_(forward) {}

    /// Stores the context; every subclass calls it first.
    void animateTransition(const kit::ViewControllerContextTransitioningPtr& context) override;
    double transitionDuration(const kit::ViewControllerContextTransitioningPtr& context) override;

    virtual void notifyWillTransition(kit::ViewController* from, kit::ViewController* to);
    virtual void notifyDidTransition(kit::ViewController* from, kit::ViewController* to);
    virtual double forwardTransitionDuration() const { return 0.4; }
    virtual double backTransitionDuration() const { return 0.25; }

    /// True for a push or a presentation, false for a pop or a dismissal.
    bool forward() const { return forward_; }
    const kit::ViewControllerContextTransitioningPtr& transitionContext() const { return transitionContext_; }

protected:
    double directionDuration() const {
        return forward_ ? forwardTransitionDuration() : backTransitionDuration();
    }

private:
    bool forward_;
    kit::ViewControllerContextTransitioningPtr transitionContext_;
};

} // namespace velmora
