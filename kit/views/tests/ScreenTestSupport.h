/*
 * Test doubles for view controller tests: a screen that logs its life events, an animator that
 * slides views sideways, and a navigation delegate that hands out those animators. The delegate
 * builds a new SlideAnimator for each operation and keeps the last one. A test can then read that
 * animator's ended record or set beforeCompletion before the animation finishes. The delegate also
 * returns whichever interaction driver the test stored. RecordingScreen writes to a log it does
 * not own.
 */
#pragma once

#include "kit/views/NavigationController.h"
#include "kit/views/View.h"
#include "kit/views/ViewController.h"
#include "kit/views/ViewControllerContextTransitioning.h"
#include "kit/views/tests/ViewTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

/// A screen that writes its life events to a shared log as "<name> <event>".
class RecordingScreen : public ViewController {
public:
    // Only a reference to log is kept, so the vector must outlive the screen.
    RecordingScreen(std::string name, std::vector<std::string>& log)
        : name_(std::move(name))
        , log_(log) {}

    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

    const std::string& name() const { return name_; }

private:
    // Entries read like "S willAppear", the form the tests compare against.
    void note(const std::string& event) { log_.push_back(name_ + " " + event); }

    std::string name_;
    std::vector<std::string>& log_;
};

/// Slides the incoming view in from the right (forward) or the outgoing one out to the right (back),
/// linearly, over `duration`.
class SlideAnimator : public AnimatedTransitioning {
public:
    SlideAnimator(bool forward, double duration)
        : forward_(forward)
        , duration_(duration) {}

    double transitionDuration(const ViewControllerContextTransitioningPtr&) override { return duration_; }

    // Forward: the incoming view is added to the container just off its right edge and animated to
    // the context's final frame. Back: the incoming view is inserted beneath the outgoing one,
    // which slides right until its left edge reaches the container's width. Both directions use a
    // linear curve, so elapsed time maps straight to position.
    void animateTransition(const ViewControllerContextTransitioningPtr& context) override {
        auto container = context->containerView();
        auto from = context->fromView();
        auto to = context->toView();
        const double width = container->bounds().size.width;
        ViewAnimationOptions options;
        options.duration = duration_;
        options.curve = ViewAnimationCurve::Linear;
        if (forward_) {
            container->addSubview(to);
            // Keeps the incoming view's size and y, and moves only its x to the container width.
            Rect start = to->frame();
            start.origin.x = width;
            to->setFrame(start);
            View::animate(
                options,
                [&] {
                    to->setFrame(context->finalFrameForViewController(context->toViewController().get()));
                },
                [this, context](bool) { end(context); });
        } else {
            // Inserted below, so the outgoing view covers it while sliding away.
            container->insertSubviewBelow(to, from.get());
            View::animate(
                options,
                [&] {
                    Rect end = from->frame();
                    end.origin.x = width;
                    from->setFrame(end);
                },
                [this, context](bool) { end(context); });
        }
    }
    // Each call appends the flag it received, so tests can check how often the transition ended
    // and with what result.
    void animationEnded(bool completed) override { ended.push_back(completed); }

    std::vector<bool> ended;
    /// Runs when the animations are over, before the context hears of it.
    std::function<void()> beforeCompletion;

private:
    // beforeCompletion runs first, so a test can act when the animation is over but the transition
    // is not yet complete. The transition then completes unless the context reports it was
    // cancelled.
    void end(const ViewControllerContextTransitioningPtr& context) {
        if (beforeCompletion) beforeCompletion();
        context->completeTransition(!context->transitionWasCancelled());
    }

    bool forward_;
    double duration_;
};

/// Hands out slide animators (and an optional driver) for a navigation stack.
class SlideNavigationDelegate : public NavigationControllerDelegate {
public:
    AnimatedTransitioningPtr animationControllerForOperation(NavigationController&,
                                                             NavigationOperation operation,
                                                             const ViewControllerPtr&,
                                                             const ViewControllerPtr&) override {
        // Push slides forward and every other operation slides back, each over 0.4 seconds.
        lastAnimator = std::make_shared<SlideAnimator>(operation == NavigationOperation::Push, 0.4);
        return lastAnimator;
    }
    InteractiveTransitioningPtr interactionControllerForAnimation(NavigationController&,
                                                                  const AnimatedTransitioningPtr&) override {
        // Returns the stored driver as it is, which stays empty unless a test sets one.
        return driver;
    }

    std::shared_ptr<SlideAnimator> lastAnimator;
    InteractiveTransitioningPtr driver;
};

} // namespace kit::testing
