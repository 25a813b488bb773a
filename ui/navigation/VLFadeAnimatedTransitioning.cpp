/*
 * Runs the fade animator: the incoming view goes above the outgoing one and both screens are told
 * will. Forward, nothing animates here; a timer after the forward duration calls
 * endForwardTransition to send did and complete. Back, the incoming view fades from transparent to
 * opaque and the animation's completion sends did and completes.
 */
#include "ui/navigation/VLFadeAnimatedTransitioning.h"

#include "kit/foundation/RunLoop.h"
#include "kit/views/View.h"

namespace velmora {

void VLFadeAnimatedTransitioning::animateTransition(
    const kit::ViewControllerContextTransitioningPtr& context) {
    VLAnimatedTransitioning::animateTransition(context);
    auto from = context->fromViewController();
    auto to = context->toViewController();
    auto fromView = context->fromView();
    auto toView = context->toView();
    // Above the outgoing view, so the back fade-in covers it.
    context->containerView()->insertSubviewAbove(toView, fromView.get());
    notifyWillTransition(from.get(), to.get());

    auto self = std::static_pointer_cast<VLFadeAnimatedTransitioning>(shared_from_this());
    if (forward()) {
        kit::dispatchAfter(forwardTransitionDuration(), [self] { self->endForwardTransition(); });
        return;
    }
    toView->setAlpha(0);
    kit::ViewAnimationOptions options;
    options.duration = backTransitionDuration();
    kit::View::animate(
        options, [&] { toView->setAlpha(1); },
        [self, context, from, to](bool finished) {
            self->notifyDidTransition(from.get(), to.get());
            context->completeTransition(finished);
        });
}

void VLFadeAnimatedTransitioning::endForwardTransition() {
    auto context = transitionContext();
    // Does nothing if the context is gone or was completed before the timer fired.
    if (!context || context->isCompleted()) return;
    notifyDidTransition(context->fromViewController().get(), context->toViewController().get());
    context->completeTransition(true);
}

} // namespace velmora
