/*
 * Carries one change of screens from start to its single completion. The constructor loads both
 * screens' views and records where they stood. `run` saves the container layer's timing, then
 * hands the context to the interactive driver, else to the animator, else completes at once.
 * `completeTransition` settles the outcome: on a cancel it first puts the views back from the
 * recorded placements. It then restores the container's timing and tells the completion, then the
 * animator's `animationEnded`.
 */
#include "kit/views/ViewControllerContextTransitioning.h"

#include "kit/layers/Layer.h"
#include "kit/views/View.h"
#include "kit/views/ViewController.h"

#include <algorithm>

namespace kit {

ViewControllerContextTransitioning::ViewControllerContextTransitioning(Setup setup, Completion completion)
    : setup_(std::move(setup))
    , completion_(std::move(completion)) {
    // Asking for the views here loads them, so the placements recorded next describe each view
    // before any animator moved it.
    if (setup_.from) fromView_ = setup_.from->view();
    if (setup_.to) toView_ = setup_.to->view();
    if (fromView_) fromPlacement_ = ViewPlacement::of(*fromView_);
    if (toView_) toPlacement_ = ViewPlacement::of(*toView_);
}

Rect ViewControllerContextTransitioning::initialFrameForViewController(
    const ViewController* controller) const {
    // Matches by identity against the setup's two screens; null or any other screen gets an empty
    // rectangle. If both sides are the same screen, the outgoing frames win.
    if (controller && controller == setup_.from.get()) return setup_.fromInitialFrame;
    if (controller && controller == setup_.to.get()) return setup_.toInitialFrame;
    return {};
}

Rect ViewControllerContextTransitioning::finalFrameForViewController(const ViewController* controller) const {
    if (controller && controller == setup_.from.get()) return setup_.fromFinalFrame;
    if (controller && controller == setup_.to.get()) return setup_.toFinalFrame;
    return {};
}

void ViewControllerContextTransitioning::updateInteractiveTransition(double percentComplete) {
    // A driver reporting 1.3 stores 1, and -0.2 stores 0.
    percent_ = std::clamp(percentComplete, 0.0, 1.0);
}

void ViewControllerContextTransitioning::finishInteractiveTransition() {
    // Clears an earlier cancel, so a driver can change its mind until `completeTransition` runs.
    cancelled_ = false;
}

void ViewControllerContextTransitioning::cancelInteractiveTransition() {
    // After completion the flag stays as the completion left it.
    if (!completed_) cancelled_ = true;
}

void ViewControllerContextTransitioning::run(AnimatedTransitioningPtr animator,
                                             InteractiveTransitioningPtr interaction) {
    // Keeps the context alive through the call, since the driver or animator may complete it, and
    // drop other references to it, before returning.
    auto keep = shared_from_this();
    if (auto& container = setup_.container) {
        // Saved before a driver can change the container's timing, so `completeTransition` can put
        // it back.
        const Layer& layer = *container->layer();
        containerSpeed_ = layer.speed();
        containerTimeOffset_ = layer.timeOffset();
        containerBeginTime_ = layer.beginTime();
    }
    animator_ = std::move(animator);
    interaction_ = std::move(interaction);
    if (interaction_) {
        interactive_ = true;
        interaction_->startInteractiveTransition(keep);
    } else if (animator_) {
        animator_->animateTransition(keep);
    } else {
        // With neither driver nor animator, the transition counts as finished at once.
        completeTransition(true);
    }
}

void ViewControllerContextTransitioning::showStartStateForCancel() {
    if (fromView_) {
        fromPlacement_.restorePlace(*fromView_);
        fromPlacement_.restoreLook(*fromView_);
    }
    // Hides the incoming view only if it is in the container now but was not when the context was
    // made. A view that already lived there stays visible.
    if (toView_ && toView_ != fromView_ && toView_->superview() == setup_.container.get() &&
        toPlacement_.superview.lock() != setup_.container)
        toView_->setHidden(true);
}

void ViewControllerContextTransitioning::restoreAfterCancel() {
    // Skipped when both sides share one view, so that view is restored once, from the outgoing
    // placement, which runs last.
    if (toView_ && toView_ != fromView_) {
        toPlacement_.restorePlace(*toView_);
        toPlacement_.restoreLook(*toView_);
    }
    if (fromView_) {
        fromPlacement_.restorePlace(*fromView_);
        fromPlacement_.restoreLook(*fromView_);
    }
}

void ViewControllerContextTransitioning::completeTransition(bool finished) {
    // Only the first call acts; later ones, from the animator or a driver, do nothing.
    if (completed_) return;
    completed_ = true;
    auto keep = shared_from_this();
    // A cancel wins over `finished`: finished=true with cancelled_=true gives completed=false.
    const bool completed = finished && !cancelled_;
    if (!completed) {
        cancelled_ = true;
        restoreAfterCancel();
    }
    if (auto& container = setup_.container) {
        Layer& layer = *container->layer();
        layer.setSpeed(containerSpeed_);
        layer.setBeginTime(containerBeginTime_);
        layer.setTimeOffset(containerTimeOffset_);
    }
    // Completion and animator are taken out before being called, so a re-entrant call finds
    // nothing to call again. The completion is told before `animationEnded`.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    auto animator = std::move(animator_);
    animator_ = nullptr;
    interaction_ = nullptr;
    if (completion) completion(completed);
    if (animator) animator->animationEnded(completed);
}

} // namespace kit
