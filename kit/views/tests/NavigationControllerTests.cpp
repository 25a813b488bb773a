/*
 * Tests NavigationController's stack of screens. Each RecordingScreen writes its appearance calls
 * to the shared log, and the tests check that order along with which views sit in the container.
 * SlideNavigationDelegate supplies the slide animation, and PercentDrivenInteractiveTransition
 * drives interactive pops, with changes asked for during a transition queued behind it. The
 * positions checked fit a linear slide over 0.4 s across the 375-point width, so a pushed screen
 * is at x 187.5 after 0.2 s. InteractivePopTest starts a pop held at 60 % so each test can finish
 * or cancel it from there.
 */
#include "kit/layers/Layer.h"
#include "kit/views/PercentDrivenInteractiveTransition.h"
#include "kit/views/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using testing::RecordingScreen;
using testing::SlideNavigationDelegate;
using testing::ViewTest;
using Log = std::vector<std::string>;

class NavigationTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        navigation = NavigationController::make(a);
        window->setRootViewController(navigation);
        advance(0.1);
        // The clock moves past the set-up and the log is emptied, so each test sees only the calls
        // it causes.
        log.clear();
    }
    // Without this delegate, pushes and pops have no animator and swap screens at once.
    void useSlides() { navigation->setDelegate(slides); }
    std::vector<View*> shownViews() {
        std::vector<View*> views;
        for (const auto& v : navigation->containerView()->subviews())
            views.push_back(v.get());
        return views;
    }
    double shownX(const ViewControllerPtr& screen) {
        // Reads the presentation layer, so it gives where the view is drawn mid-animation rather
        // than its final frame.
        return screen->view()->layer()->presentation().frame().origin.x;
    }

    // Declared before a, b and c, which are built with a reference to it, so it is constructed
    // first.
    Log log;
    std::shared_ptr<RecordingScreen> a = std::make_shared<RecordingScreen>("A", log);
    std::shared_ptr<RecordingScreen> b = std::make_shared<RecordingScreen>("B", log);
    std::shared_ptr<RecordingScreen> c = std::make_shared<RecordingScreen>("C", log);
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<SlideNavigationDelegate> slides = std::make_shared<SlideNavigationDelegate>();
};

TEST_F(NavigationTest, WithoutAnAnimatorPushAndPopSwapTheScreensAtOnce) {
    navigation->pushViewController(b, true);
    // Without an animator, A's willDisappear comes before B loads, whereas the animated push logs
    // B load first.
    EXPECT_EQ(log, (Log{"A willDisappear", "B load", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(shownViews(), std::vector<View*>{b->view().get()});
    EXPECT_EQ(b->view()->frame(), navigation->containerView()->bounds());
    EXPECT_EQ(b->navigationController(), navigation.get());
    EXPECT_EQ(navigation->topViewController(), b);

    log.clear();
    EXPECT_EQ(navigation->popViewControllerAnimated(false), b);
    EXPECT_EQ(log, (Log{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(shownViews(), std::vector<View*>{a->view().get()});
    EXPECT_EQ(b->parentViewController(), nullptr);
    // The root stays.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
    EXPECT_EQ(navigation->viewControllers(), std::vector<ViewControllerPtr>{a});
}

TEST_F(NavigationTest, ScreensAlreadyShownCannotBePushed) {
    navigation->pushViewController(b, false);
    // A screen already in the stack, a null screen and the navigation controller itself are all
    // refused.
    for (const ViewControllerPtr& screen : std::vector<ViewControllerPtr>{a, b, nullptr, navigation}) {
        navigation->pushViewController(screen, false);
        EXPECT_EQ(navigation->viewControllers(), (std::vector<ViewControllerPtr>{a, b}));
    }
}

TEST_F(NavigationTest, AnAnimatedPushRunsTheAnimatorAndEndsWithTheDidCalls) {
    useSlides();
    navigation->pushViewController(b, true);
    // With an animator, the will calls come at once and the did calls wait for the slide.
    EXPECT_EQ(log, (Log{"B load", "A willDisappear", "B willAppear"}));
    EXPECT_TRUE(navigation->isTransitioning());
    advance(0.2);
    // Halfway through 0.4 s, B has moved half of 375 points.
    EXPECT_NEAR(shownX(b), 187.5, 1e-6);
    log.clear();
    advance(0.25);
    EXPECT_EQ(log, (Log{"A didDisappear", "B didAppear"}));
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(shownViews(), std::vector<View*>{b->view().get()});
    EXPECT_EQ(slides->lastAnimator->ended, std::vector<bool>{true});
}

TEST_F(NavigationTest, ChangesAskedForDuringATransitionRunInTurnAfterIt) {
    useSlides();
    navigation->pushViewController(b, true);
    navigation->pushViewController(c, true);
    // The pop is queued behind both pushes, and it returns nullptr because nothing is popped yet.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr); // waits its turn
    EXPECT_EQ(navigation->viewControllers(), (std::vector<ViewControllerPtr>{a, b}));
    advance(0.45);
    // By 0.45 s the first push is over and the stack holds c.
    EXPECT_EQ(navigation->viewControllers(), (std::vector<ViewControllerPtr>{a, b, c}));
    advance(0.9);
    // The next 0.9 s covers the rest of c's push and the queued pop, which leaves b on top.
    EXPECT_EQ(navigation->viewControllers(), (std::vector<ViewControllerPtr>{a, b}));
    EXPECT_EQ(shownViews(), std::vector<View*>{b->view().get()});
    EXPECT_EQ(b->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(c->appearance(), ViewController::Appearance::Disappeared);
    EXPECT_EQ(c->parentViewController(), nullptr);
}

TEST_F(NavigationTest, PopToRootTakesTheMiddleScreensOffSilently) {
    navigation->setViewControllers({a, b, c});
    EXPECT_EQ(shownViews(), std::vector<View*>{c->view().get()});
    log.clear();
    // The popped screens come back in stack order, and b, never shown, gets no appearance calls.
    EXPECT_EQ(navigation->popToRootViewControllerAnimated(false), (std::vector<ViewControllerPtr>{b, c}));
    EXPECT_EQ(log, (Log{"C willDisappear", "A willAppear", "C didDisappear", "A didAppear"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    // Popping to a screen no longer in the stack changes nothing and returns an empty list.
    EXPECT_TRUE(navigation->popToViewController(b, false).empty()); // no longer in the stack
}

TEST_F(NavigationTest, AStackNotYetShownKeepsItsScreensQuiet) {
    auto hidden = NavigationController::make(b);
    // Off screen, the push changes only the stack.
    hidden->pushViewController(c, true);
    EXPECT_EQ(hidden->viewControllers(), (std::vector<ViewControllerPtr>{b, c}));
    EXPECT_TRUE(log.empty()); // nothing loaded, nothing told
    window->setRootViewController(hidden);
    // As the window's new root, this stack makes A disappear and loads and shows only its top
    // screen, C. B is never loaded.
    EXPECT_EQ(log, (Log{"A willDisappear", "C load", "C willAppear", "A didDisappear", "C didAppear"}));
}

// An interactive pop: the finger moves the slide, and letting go finishes or cancels it.
class InteractivePopTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        navigation->pushViewController(b, false);
        useSlides();
        // Giving the delegate a driver makes the next animated transition follow the driver rather
        // than the clock.
        slides->driver = driver;
        log.clear();
        navigation->popViewControllerAnimated(true);
        // Holds the pop at 60 %, which puts B at 0.6 × 375 = 225.
        driver->updateInteractiveTransition(0.6);
    }
    std::shared_ptr<PercentDrivenInteractiveTransition> driver =
        std::make_shared<PercentDrivenInteractiveTransition>();
};

TEST_F(InteractivePopTest, TheFingerHoldsTheAnimationAtItsFraction) {
    EXPECT_EQ(log, (Log{"B willDisappear", "A willAppear"}));
    EXPECT_NEAR(shownX(b), 225, 1e-6);
    advance(1); // time alone moves nothing
    EXPECT_NEAR(shownX(b), 225, 1e-6);
    driver->updateInteractiveTransition(0.25);
    // 0.25 × 375 = 93.75.
    EXPECT_NEAR(shownX(b), 93.75, 1e-6);
    EXPECT_DOUBLE_EQ(driver->percentComplete(), 0.25);
}

TEST_F(InteractivePopTest, FinishingRunsOnFromWhereItIs) {
    driver->finishInteractiveTransition();
    // From 0.6 the rest runs at the slide's pace: 0.08 s of 0.4 s adds 0.2, giving 0.8 × 375 =
    // 300.
    advance(0.08);
    EXPECT_NEAR(shownX(b), 300, 1e-6);
    advance(0.1);
    EXPECT_EQ(shownX(b), 375); // held at the end until the slide's own time is over
    EXPECT_EQ(log, (Log{"B willDisappear", "A willAppear"}));
    advance(0.25);
    EXPECT_EQ(log, (Log{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(navigation->viewControllers(), std::vector<ViewControllerPtr>{a});
    EXPECT_EQ(shownViews(), std::vector<View*>{a->view().get()});
    // The container layer's speed is 1 again after finishing, so later animations in it run at the
    // normal pace.
    EXPECT_EQ(navigation->containerView()->layer()->speed(), 1);
    EXPECT_EQ(slides->lastAnimator->ended, std::vector<bool>{true});
}

TEST_F(InteractivePopTest, TheAnimatorHearsOfTheEndOnTheOrdinaryClock) {
    // What the screens start at that moment must not inherit the driven clock.
    for (bool finish : {true, false}) {
        SCOPED_TRACE(finish);
        std::vector<double> clockLag;
        auto container = navigation->containerView();
        // Runs just before the animator completes and records how far the container layer's local
        // time is from the media clock.
        slides->lastAnimator->beforeCompletion = [&] {
            clockLag.push_back(container->layer()->localTime(Clock::mediaTime()) - Clock::mediaTime());
        };
        if (finish)
            driver->finishInteractiveTransition();
        else
            driver->cancelInteractiveTransition();
        advance(1);
        // The lag is exactly zero for finish and cancel alike.
        EXPECT_EQ(clockLag, std::vector<double>{0});
        if (finish) {
            // Finishing left only a on the stack, so b is pushed again and a fresh driver holds a
            // new pop at 30 % for the cancel pass.
            navigation->pushViewController(b, false);
            driver = std::make_shared<PercentDrivenInteractiveTransition>();
            slides->driver = driver;
            navigation->popViewControllerAnimated(true);
            driver->updateInteractiveTransition(0.3);
        }
    }
}

TEST_F(InteractivePopTest, CancellingRunsBackAndLeavesEverythingAsItWas) {
    driver->cancelInteractiveTransition();
    advance(0.1);
    EXPECT_NEAR(shownX(b), 131.25, 1e-6); // on its way back: 0.24 s - 0.1 s of 0.4 s
    advance(0.35);
    // Cancelling logs the reverse will calls and no did calls.
    EXPECT_EQ(log, (Log{"B willDisappear", "A willAppear", "A willDisappear", "B willAppear"}));
    EXPECT_EQ(navigation->viewControllers(), (std::vector<ViewControllerPtr>{a, b}));
    EXPECT_EQ(shownViews(), std::vector<View*>{b->view().get()});
    EXPECT_EQ(b->view()->frame(), navigation->containerView()->bounds());
    EXPECT_EQ(shownX(b), 0);
    EXPECT_FALSE(a->view()->isHidden());
    EXPECT_EQ(a->parentViewController(), navigation);
    EXPECT_EQ(b->appearance(), ViewController::Appearance::Appeared);
    // a, shown during the drag, is back to Disappeared, while b stays Appeared.
    EXPECT_EQ(a->appearance(), ViewController::Appearance::Disappeared);
    // The animator's ended list holds false for the cancelled pop.
    EXPECT_EQ(slides->lastAnimator->ended, std::vector<bool>{false});
    EXPECT_FALSE(navigation->isTransitioning());

    // The stack works on as before.
    log.clear();
    // With no driver, the next animated pop runs on the clock alone and is over within 0.5 s.
    slides->driver = nullptr;
    navigation->popViewControllerAnimated(true);
    advance(0.5);
    EXPECT_EQ(navigation->viewControllers(), std::vector<ViewControllerPtr>{a});
}

} // namespace
} // namespace kit
