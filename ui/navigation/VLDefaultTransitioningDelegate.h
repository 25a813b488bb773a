#pragma once

#include "kit/views/TransitioningDelegate.h"

namespace velmora {

/// Gives a stack presented modally its vertical slide, both ways; never interactive.
class VLDefaultTransitioningDelegate : public kit::TransitioningDelegate {
public:
    kit::AnimatedTransitioningPtr
    animationControllerForPresented(const std::shared_ptr<kit::ViewController>& presented,
                                    const std::shared_ptr<kit::ViewController>& presenting,
                                    const std::shared_ptr<kit::ViewController>& source) override;
    kit::AnimatedTransitioningPtr
    animationControllerForDismissedController(const std::shared_ptr<kit::ViewController>& dismissed) override;
};

} // namespace velmora
