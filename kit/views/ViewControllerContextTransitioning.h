#pragma once

#include "kit/graphics/Rect.h"
#include "kit/views/AnimatedTransitioning.h"
#include "kit/views/InteractiveTransitioning.h"
#include "kit/views/ViewPlacement.h"

#include <functional>
#include <memory>

namespace kit {

class Layer;
class View;
class ViewController;

/// One change of screens as its animator sees it: the container view to animate in, the outgoing
/// and incoming screens with their views and frames, the interactive driver's progress, and the
/// `completeTransition` that hands the result back to the stack or presentation that started it.
class ViewControllerContextTransitioning
    : public std::enable_shared_from_this<ViewControllerContextTransitioning> {
public:
    struct Setup {
        std::shared_ptr<View> container;
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        Rect fromInitialFrame;
        Rect fromFinalFrame;
        Rect toInitialFrame;
        Rect toFinalFrame;
        bool animated = true;
    };
    /// Told once with whether the transition completed (false: cancelled, everything put back).
    using Completion = std::function<void(bool completed)>;

    ViewControllerContextTransitioning(Setup setup, Completion completion);

    const std::shared_ptr<View>& containerView() const { return setup_.container; }
    const std::shared_ptr<ViewController>& fromViewController() const { return setup_.from; }
    const std::shared_ptr<ViewController>& toViewController() const { return setup_.to; }
    /// The screens' root views (loaded when the context was made); null when a side has no screen.
    const std::shared_ptr<View>& fromView() const { return fromView_; }
    const std::shared_ptr<View>& toView() const { return toView_; }
    /// Where a screen's view starts and ends, in the container; an empty rectangle when unknown.
    Rect initialFrameForViewController(const ViewController* controller) const;
    Rect finalFrameForViewController(const ViewController* controller) const;

    bool isAnimated() const { return setup_.animated; }
    bool isInteractive() const { return interactive_; }
    bool transitionWasCancelled() const { return cancelled_; }
    bool isCompleted() const { return completed_; }
    /// The animator running the transition (until it completes).
    const AnimatedTransitioningPtr& animator() const { return animator_; }

    // The interactive driver reports here.
    void updateInteractiveTransition(double percentComplete);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();
    double percentComplete() const { return percent_; }

    /// The animator's last word. Once cancelled, the transition counts as cancelled whatever
    /// `finished` says, and the views go back to where and how they were. Only the first call counts.
    void completeTransition(bool finished);

    /// Starts the transition: the driver when there is one, else the animator alone.
    void run(AnimatedTransitioningPtr animator, InteractiveTransitioningPtr interaction);

    /// Where a view was when the context was made.
    const ViewPlacement& fromViewPlacement() const { return fromPlacement_; }
    const ViewPlacement& toViewPlacement() const { return toPlacement_; }
    /// Shows the outgoing view as it was and hides the incoming one, ahead of a cancelled
    /// transition's completion, so no frame shows the animation's end in between.
    void showStartStateForCancel();

private:
    void restoreAfterCancel();

    Setup setup_;
    Completion completion_;
    std::shared_ptr<View> fromView_;
    std::shared_ptr<View> toView_;
    ViewPlacement fromPlacement_;
    ViewPlacement toPlacement_;
    AnimatedTransitioningPtr animator_;
    InteractiveTransitioningPtr interaction_;
    // The container layer's own timing, which an interactive driver changes.
    double containerSpeed_ = 1;
    double containerTimeOffset_ = 0;
    double containerBeginTime_ = 0;
    double percent_ = 0;
    bool interactive_ = false;
    bool cancelled_ = false;
    bool completed_ = false;
};

using ViewControllerContextTransitioningPtr = std::shared_ptr<ViewControllerContextTransitioning>;

} // namespace kit
