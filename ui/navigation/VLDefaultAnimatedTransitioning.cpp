/*
 * Runs the default slide: animateTransition stores the context and picks slideForward or slideBack
 * by direction. Forward hands layer animations to VLAnimation and finishes in animationDidStop
 * once the incoming view's show animation stops; back uses a view animation whose completion block
 * finishes. Both send will before moving any view and did just before completing the context.
 */
#include "ui/navigation/VLDefaultAnimatedTransitioning.h"

#include "kit/layers/Layer.h"
#include "kit/views/View.h"
#include "ui/animation/VLAnimation.h"

namespace velmora {

void VLDefaultAnimatedTransitioning::animateTransition(
    const kit::ViewControllerContextTransitioningPtr& context) {
    VLAnimatedTransitioning::animateTransition(context);
    if (forward())
        slideForward(context);
    else
        slideBack(context);
}

void VLDefaultAnimatedTransitioning::slideForward(const kit::ViewControllerContextTransitioningPtr& context) {
    auto from = context->fromViewController();
    auto to = context->toViewController();
    auto fromView = context->fromView();
    auto toView = context->toView();
    notifyWillTransition(from.get(), to.get());
    // The incoming view is added as the container's last subview, so it slides over the outgoing
    // one.
    context->containerView()->addSubview(toView);

    const bool horizontal = isHorizontal();
    const kit::Size size = toView->bounds().size;
    const kit::Point position = toView->layer()->position();
    // The animator registers itself as the slide's delegate so animationDidStop can complete the
    // transition; shared_from_this needs the animator to be held by a shared_ptr already.
    std::shared_ptr<kit::AnimationDelegate> self =
        std::static_pointer_cast<VLDefaultAnimatedTransitioning>(shared_from_this());
    // Distance and start coordinate follow the axis: horizontal takes width and x, vertical takes
    // height and y. The two callbacks capture locals by reference, so they are only valid while
    // forwardTransitionAnimation runs.
    VLAnimation::forwardTransitionAnimation(
        horizontal ? size.width : size.height, horizontal ? position.x : position.y,
        forwardTransitionDuration(), self, horizontal,
        [&](kit::AnimationPtr animation) {
            // Held weakly, to recognise this animation later without keeping it alive.
            showAnimation_ = animation;
            toView->layer()->addAnimation(animation, kShowTransitionKey);
        },
        [&](kit::AnimationPtr animation) {
            // With no outgoing view the outgoing animation is simply dropped.
            if (fromView) fromView->layer()->addAnimation(animation);
        });
}

void VLDefaultAnimatedTransitioning::animationDidStop(const std::shared_ptr<kit::Animation>& animation,
                                                      bool) {
    auto shown = showAnimation_.lock();
    auto context = transitionContext();
    // Only the first stop of the incoming slide goes on; any other animation, a stop after
    // showAnimation_ was cleared, or a missing context returns here.
    if (!shown || animation != shown || !context) return;
    showAnimation_.reset();
    // Compared by identity: a slide that was cut short still completes the transition.
    if (auto toView = context->toView();
        toView && toView->layer()->animationForKey(kShowTransitionKey) == shown)
        toView->layer()->removeAnimationForKey(kShowTransitionKey);
    // Keeps this animator alive through the calls below, in case completing the transition drops
    // the last other reference to it.
    auto keep = shared_from_this();
    notifyDidTransition(context->fromViewController().get(), context->toViewController().get());
    // Always reports success, whether or not the slide ran to its end.
    context->completeTransition(true);
}

void VLDefaultAnimatedTransitioning::slideBack(const kit::ViewControllerContextTransitioningPtr& context) {
    auto from = context->fromViewController();
    auto to = context->toViewController();
    auto fromView = context->fromView();
    auto toView = context->toView();
    notifyWillTransition(from.get(), to.get());
    // Back, the incoming view goes beneath the outgoing one, so the outgoing screen slides away
    // over it.
    context->containerView()->insertSubviewBelow(toView, fromView.get());
    // Starts dimmed and is brought to full opacity by the animation below.
    toView->setAlpha(0.8);

    kit::ViewAnimationOptions options;
    options.duration = backTransitionDuration();
    options.curve = kit::ViewAnimationCurve::Linear;
    const bool horizontal = isHorizontal();
    auto self = std::static_pointer_cast<VLDefaultAnimatedTransitioning>(shared_from_this());
    kit::View::animate(
        options,
        [&] {
            kit::Rect frame = fromView->frame();
            // Moves the outgoing view by the incoming view's full width (or height), off to the
            // right (or the bottom).
            if (horizontal)
                frame.origin.x = toView->bounds().size.width;
            else
                frame.origin.y = toView->bounds().size.height;
            fromView->setFrame(frame);
            toView->setAlpha(1);
        },
        [self, context, from, to](bool) {
            self->notifyDidTransition(from.get(), to.get());
            // A cancelled transition, such as an abandoned edge swipe, completes with false.
            context->completeTransition(!context->transitionWasCancelled());
        });
}

} // namespace velmora
