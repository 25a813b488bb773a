#pragma once

#include <memory>

namespace kit {

class ViewControllerContextTransitioning;

/// Drives a transition's animation from outside (a finger) instead of letting it run on its own.
class InteractiveTransitioning {
public:
    virtual ~InteractiveTransitioning() = default;

    /// Takes over the transition: starts the context's animator and holds its animations where the
    /// driver says. A second call for the same context does nothing.
    virtual void
    startInteractiveTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) = 0;
};

using InteractiveTransitioningPtr = std::shared_ptr<InteractiveTransitioning>;

} // namespace kit
