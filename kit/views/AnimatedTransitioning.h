#pragma once

#include <memory>

namespace kit {

class ViewControllerContextTransitioning;

/// Animates one change of screens (a push, a pop, a presentation or a dismissal) in the context's
/// container view, and tells the context when it is over.
class AnimatedTransitioning : public std::enable_shared_from_this<AnimatedTransitioning> {
public:
    virtual ~AnimatedTransitioning() = default;

    /// Seconds the animation lasts; an interactive transition scrubs through this span.
    virtual double transitionDuration(const std::shared_ptr<ViewControllerContextTransitioning>& context) = 0;
    /// Puts the incoming view in the container, animates, and ends with `completeTransition`.
    virtual void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) = 0;
    /// After the transition completed: whether it did (false when it was cancelled).
    virtual void animationEnded(bool /*transitionCompleted*/) {}
};

using AnimatedTransitioningPtr = std::shared_ptr<AnimatedTransitioning>;

} // namespace kit
