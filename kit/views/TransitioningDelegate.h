#pragma once

#include "kit/views/AnimatedTransitioning.h"
#include "kit/views/InteractiveTransitioning.h"

#include <memory>

namespace kit {

class ViewController;

/// Supplies the animators of a screen's modal presentation and dismissal; a missing animator means
/// the standard change without animation. Every answer is optional.
class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;

    virtual AnimatedTransitioningPtr
    animationControllerForPresented(const std::shared_ptr<ViewController>& /*presented*/,
                                    const std::shared_ptr<ViewController>& /*presenting*/,
                                    const std::shared_ptr<ViewController>& /*source*/) {
        return nullptr;
    }
    virtual AnimatedTransitioningPtr
    animationControllerForDismissedController(const std::shared_ptr<ViewController>& /*dismissed*/) {
        return nullptr;
    }
    virtual InteractiveTransitioningPtr
    interactionControllerForPresentation(const AnimatedTransitioningPtr&) {
        return nullptr;
    }
    virtual InteractiveTransitioningPtr interactionControllerForDismissal(const AnimatedTransitioningPtr&) {
        return nullptr;
    }
};

} // namespace kit
