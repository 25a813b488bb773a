/*
 * Exercises modal presentation of a navigation stack over a window's root screen, with and without
 * the animators that a transitioning delegate supplies. Each test starts from a window whose root
 * is the home screen "H" and a navigation stack that holds the settings screen "S". Both screens
 * append their life events to one shared log, so the expected order of events is checked by
 * comparing that log. Presentation links are checked from both ends, and animated runs are moved
 * forward with advance().
 */
#include "kit/layers/Layer.h"
#include "kit/views/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using testing::RecordingScreen;
using testing::SlideAnimator;
using testing::ViewTest;
using Log = std::vector<std::string>;

// Supplies a 0.4-second forward slide for presenting and a 0.25-second backward slide for
// dismissing. The timings in the animated tests are chosen around these durations.
class SlideTransitions : public TransitioningDelegate {
public:
    AnimatedTransitioningPtr animationControllerForPresented(const ViewControllerPtr&,
                                                             const ViewControllerPtr&,
                                                             const ViewControllerPtr&) override {
        return std::make_shared<SlideAnimator>(true, 0.4);
    }
    AnimatedTransitioningPtr animationControllerForDismissedController(const ViewControllerPtr&) override {
        return std::make_shared<SlideAnimator>(false, 0.25);
    }
};

class PresentationTest : public ViewTest {
protected:
    // The log is cleared after the root screen is set, so each test sees only the events its own
    // calls produce.
    void SetUp() override {
        ViewTest::SetUp();
        window->setRootViewController(home);
        stack = NavigationController::make(settings);
        log.clear();
    }
    // isViewLoaded is checked first, so a screen whose view was never loaded counts as not in the
    // window. Otherwise its view must sit somewhere under the window.
    bool inWindow(const ViewControllerPtr& screen) {
        return screen->isViewLoaded() && screen->view()->isDescendantOf(window.get());
    }

    // Declared before the screens that hold a reference to it, so it is built before them and
    // destroyed after them.
    Log log;
    std::shared_ptr<RecordingScreen> home = std::make_shared<RecordingScreen>("H", log);
    std::shared_ptr<RecordingScreen> settings = std::make_shared<RecordingScreen>("S", log);
    std::shared_ptr<NavigationController> stack;
    std::shared_ptr<SlideTransitions> slides = std::make_shared<SlideTransitions>();
};

TEST_F(PresentationTest, WithoutAnimatorAStackIsPresentedAndDismissedAtOnce) {
    int completions = 0;
    home->presentViewController(stack, false, [&] { ++completions; });
    // S loads because its view is first needed here. H's disappear events bracket S's appear
    // events, and with no animation all five happen inside the call.
    EXPECT_EQ(log, (Log{"S load", "H willDisappear", "S willAppear", "H didDisappear", "S didAppear"}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(inWindow(settings));
    EXPECT_EQ(settings->presentingViewController(), home);
    EXPECT_EQ(home->presentedViewController(), stack);
    EXPECT_EQ(settings->presentedViewController(), nullptr);

    // A dismissal sent to a screen inside the presented stack takes the stack away.
    log.clear();
    // Animated is true, but no transitioning delegate is set, so the dismissal finishes before the
    // call returns, as the log and the completion count show.
    settings->dismissViewControllerAnimated(true, [&] { ++completions; });
    EXPECT_EQ(log, (Log{"S willDisappear", "H willAppear", "S didDisappear", "H didAppear"}));
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(inWindow(settings));
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(settings->presentingViewController(), nullptr);
    // Only the home view is left in the window.
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(PresentationTest, TheTransitioningDelegatesAnimatorsRunBothWays) {
    stack->setTransitioningDelegate(slides);
    home->presentViewController(stack, true);
    EXPECT_EQ(log, (Log{"S load", "H willDisappear", "S willAppear"}));
    advance(0.2);
    // The slide is linear from x 375 to 0 over 0.4 seconds, so after 0.2 seconds the presentation
    // layer is halfway there: 375 / 2 = 187.5.
    EXPECT_NEAR(stack->view()->layer()->presentation().frame().origin.x, 187.5, 1e-6);
    // 0.45 seconds in total outlasts the 0.4-second animation, so didAppear has been logged.
    advance(0.25);
    EXPECT_EQ(log.back(), "S didAppear");
    EXPECT_EQ(home->view()->superview(), window.get());

    // From the presenter: the animator moves the home view into the transition and back.
    log.clear();
    // Dismissing uses the 0.25-second backward slide. While it runs, the home view sits in the
    // transition's container, so its superview is not the window.
    home->dismissViewControllerAnimated(true);
    EXPECT_NE(home->view()->superview(), window.get());
    EXPECT_TRUE(stack->isModalTransitionRunning());
    // 0.3 seconds outlasts the 0.25-second dismissal.
    advance(0.3);
    EXPECT_EQ(log, (Log{"S willDisappear", "H willAppear", "S didDisappear", "H didAppear"}));
    EXPECT_EQ(window->rootView(), home->view());
    EXPECT_EQ(home->view()->superview(), window.get());
    EXPECT_EQ(window->subviews().size(), 1u);
    // The home view is put back as the window's root view, filling the window's bounds.
    EXPECT_EQ(home->view()->frame(), window->bounds());
}

// Each refused call must leave the presentation links as they were.
TEST_F(PresentationTest, PresentationsThatCannotBeShownAreRefused) {
    auto loose = std::make_shared<RecordingScreen>("L", log);
    // loose has no window, so nothing is presented.
    loose->presentViewController(stack, false); // not in a window
    EXPECT_EQ(loose->presentedViewController(), nullptr);

    stack->setTransitioningDelegate(slides);
    home->presentViewController(stack, true);
    auto other = std::make_shared<RecordingScreen>("O", log);
    // Home already presents stack, and that animated presentation is still running.
    home->presentViewController(other, false);   // one at a time
    // The 0.4-second presentation is still running here, so this dismissal is refused too.
    stack->dismissViewControllerAnimated(false); // not while it runs
    // 0.5 seconds lets the 0.4-second presentation finish before the links are checked.
    advance(0.5);
    EXPECT_EQ(home->presentedViewController(), stack);
    EXPECT_EQ(other->presentingViewController(), nullptr);
    // settings is already on screen inside stack.
    home->presentViewController(settings, false); // already shown
    EXPECT_EQ(home->presentedViewController(), stack);
}

TEST_F(PresentationTest, DismissingFromThePresenterTakesDownEverythingAbove) {
    auto alert = std::make_shared<RecordingScreen>("X", log);
    home->presentViewController(stack, false);
    // settings sits inside stack, so the alert's presenting controller is recorded as stack, not
    // settings.
    settings->presentViewController(alert, false);
    EXPECT_EQ(stack->presentedViewController(), alert);
    EXPECT_EQ(alert->presentingViewController(), stack);
    log.clear();
    home->dismissViewControllerAnimated(false);
    // Only the topmost screen X and the revealed H are notified. S, which lies between them, logs
    // nothing.
    EXPECT_EQ(log, (Log{"X willDisappear", "X didDisappear", "H willAppear", "H didAppear"}));
    EXPECT_FALSE(inWindow(alert));
    EXPECT_FALSE(inWindow(settings));
    EXPECT_EQ(window->subviews().size(), 1u);
}

} // namespace
} // namespace kit
