/*
 * Drives the held animator's stored context; does nothing if the animator is gone or has none yet.
 */
#include "ui/navigation/VLInteractionController.h"

#include "ui/navigation/VLAnimatedTransitioning.h"

namespace velmora {

void VLInteractionController::start() {
    auto animator = transition_.lock();
    if (!animator || !animator->transitionContext()) return;
    startInteractiveTransition(animator->transitionContext());
}

} // namespace velmora
