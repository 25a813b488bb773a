#pragma once

#include "kit/views/AnimatedTransitioning.h"
#include "kit/views/InteractiveTransitioning.h"

#include <memory>

namespace kit {

class NavigationController;
class ViewController;

/// Which way a navigation stack moves.
enum class NavigationOperation { None, Push, Pop };

/// Hears a navigation stack's changes and may supply their animators; every answer is optional.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;

    /// The animator of a push or pop; none gives a plain change of screens without animation.
    virtual AnimatedTransitioningPtr
    animationControllerForOperation(NavigationController&, NavigationOperation,
                                    const std::shared_ptr<ViewController>& /*from*/,
                                    const std::shared_ptr<ViewController>& /*to*/) {
        return nullptr;
    }
    /// Asked right after the animator: a driver makes the transition interactive.
    virtual InteractiveTransitioningPtr interactionControllerForAnimation(NavigationController&,
                                                                          const AnimatedTransitioningPtr&) {
        return nullptr;
    }
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController&,
                                                                    const std::shared_ptr<ViewController>&,
                                                                    bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController&,
                                                                   const std::shared_ptr<ViewController>&,
                                                                   bool) {}
};

} // namespace kit
