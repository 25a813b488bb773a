/*
 * Hands out a new vertical-slide animator for each modal presentation (forward) and dismissal
 * (back); none of the given controllers affect the choice.
 */
#include "ui/navigation/VLDefaultTransitioningDelegate.h"

#include "ui/navigation/VLPresentAnimatedTransitioning.h"

namespace velmora {

kit::AnimatedTransitioningPtr
VLDefaultTransitioningDelegate::animationControllerForPresented(const std::shared_ptr<kit::ViewController>&,
                                                                const std::shared_ptr<kit::ViewController>&,
                                                                const std::shared_ptr<kit::ViewController>&) {
    return std::make_shared<VLPresentAnimatedTransitioning>(true);
}

kit::AnimatedTransitioningPtr VLDefaultTransitioningDelegate::animationControllerForDismissedController(
    const std::shared_ptr<kit::ViewController>&) {
    // Each call makes its own animator, so no state carries over between transitions.
    return std::make_shared<VLPresentAnimatedTransitioning>(false);
}

} // namespace velmora
