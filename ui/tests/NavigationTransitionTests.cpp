/*
 * Drives a navigation stack on a headless phone through pushes, pops, a presented stack and edge
 * swipes. Each test checks the order of the screens' transition calls in the shared call log and
 * the in-flight layer values at chosen clock times. Tests move the clock with advance() and read
 * values through shown(), so an expectation placed between two advances sees the animation at that
 * moment. EdgeSwipeTest starts each swipe test from a settled two-screen stack. swipeShouldFinish
 * is checked on its own against a table of releases.
 */
#include "ScreenTestSupport.h"
#include "kit/layers/Layer.h"
#include "kit/views/Button.h"
#include "ui/navigation/VLInteractionController.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using kit::ViewControllerPtr;

class NavigationTransitionTest : public ScreenTest {
protected:
    // Creates the snapshot folder first so writePNG has somewhere to write; each file name gets a
    // ui-screens- prefix.
    void snapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("ui-screens-" + name + ".png"));
    }
};

TEST_F(NavigationTransitionTest, APushSlidesInPastItsPlaceAndSettlesWhileTheOutgoingScreenDims) {
    auto themes = screen("T");
    // Home's answer reaches the incoming screen as its info, logged as {size:48}, while home
    // itself gets info naming a plain screen as the destination.
    home->answer = TransitionInfo{{}, {}, {}, 48.0, {}};
    stack->pushViewController(themes, true);
    EXPECT_EQ(log, (CallLog{"H willForward out 0.4 {class:screen}", "T willForward in 0.4 {size:48}"}));
    log.clear();
    struct Sample {
        double time, x, outgoingOpacity;
    };
    // The resting centre is 187.5 on a 375-point phone; the slide starts 1.5 widths away.
    const Sample samples[] = {{0, 562.5, 1}, {0.2, 187.5, 0.8}, {0.3, 227.5, 0.8}};
    // Sample times are absolute, so each step advances only the gap since the previous one, e.g.
    // 0.2 and then 0.1.
    double elapsed = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.time);
        advance(s.time - elapsed);
        elapsed = s.time;
        // At 0.3 s the screen is 40 points right of the 187.5 rest it reached at 0.2 s, so the
        // slide runs past its place before settling. Home stays dimmed to 0.8 throughout.
        EXPECT_NEAR(shown(themes).position.x, s.x, 1e-6);
        EXPECT_NEAR(shown(home).opacity, s.outgoingOpacity, 1e-6);
    }
    // At 0.39 s the 0.4 s push has not ended, so there are no did-calls yet; the next 0.02 s
    // crosses the end.
    advance(0.09);
    EXPECT_TRUE(log.empty());
    advance(0.02);
    // The incoming screen's did-call comes before the outgoing one's, and the appearance calls
    // follow both.
    EXPECT_EQ(log, (CallLog{"T didForward in", "H didForward out", "H didDisappear", "T didAppear"}));
    EXPECT_EQ(shown(themes).position.x, 187.5);
    // The slide animation is removed from the layer once it ends.
    EXPECT_EQ(themes->view()->layer()->animationForKey("show_transition"), nullptr);
    EXPECT_EQ(stack->topViewController(), themes);
}

TEST_F(NavigationTransitionTest, APopSlidesTheScreenOutToTheRightIn025Seconds) {
    auto themes = screen("Themes");
    stack->pushViewController(themes, true);
    // Waits out the 0.4 s push so the pop starts from a settled stack.
    advance(0.5);
    log.clear();
    stack->popViewControllerAnimated(true);
    EXPECT_EQ(log, (CallLog{"Themes willBack out 0.25 nil", "H willBack in 0.25 nil"}));
    log.clear();
    advance(0.125);
    // Halfway through the 0.25 s pop, the leaving screen's left edge is at 187.5, half of the
    // 375-point width, while home shows at 0.9 opacity.
    EXPECT_NEAR(shown(themes).frame().origin.x, 187.5, 1e-6);
    EXPECT_NEAR(shown(home).opacity, 0.9, 1e-6);
    EXPECT_TRUE(log.empty());
    advance(0.13);
    EXPECT_EQ(log, (CallLog{"H didBack in", "Themes didBack out", "Themes didDisappear", "H didAppear"}));
    EXPECT_EQ(stack->viewControllers(), std::vector<ViewControllerPtr>{home});
    // Home's own alpha is back to 1 afterwards, so no dimming is left behind.
    EXPECT_EQ(home->view()->alpha(), 1);
}

TEST_F(NavigationTransitionTest, GameScreensFadeInsteadOfSliding) {
    auto game = screen("G");
    game->game = true;
    stack->pushViewController(game, true);
    // A fading screen gets nil info, unlike the size or class info that a slide can carry.
    EXPECT_EQ(log, (CallLog{"H willForward out 0.4 {class:screen}", "G willForward in 0.4 nil"}));
    EXPECT_FALSE(game->view()->layer()->hasAnimations()); // the game animates its own content
    // The game view is added next to home's view in the same container.
    EXPECT_EQ(game->view()->superview(), home->view()->superview());
    log.clear();
    advance(0.39);
    EXPECT_TRUE(log.empty());
    advance(0.02);
    EXPECT_EQ(log, (CallLog{"G didForward in", "H didForward out", "H didDisappear", "G didAppear"}));

    log.clear();
    stack->popViewControllerAnimated(true);
    EXPECT_EQ(log, (CallLog{"G willBack out 0.25 nil", "H willBack in 0.25 nil"}));
    advance(0.125);
    EXPECT_NEAR(shown(home).opacity, 0.5, 0.01); // halfway on an ease-in-ease-out curve
    // The game screen fades out without moving sideways.
    EXPECT_NEAR(shown(game).frame().origin.x, 0, 1e-9);
    advance(0.13);
    EXPECT_EQ(log.back(), "H didAppear");
    EXPECT_EQ(stack->viewControllers(), std::vector<ViewControllerPtr>{home});
}

// Screen whose transition style is fixed at construction, used to ask shouldFade about screens
// that have no logging.
class StyledScreen : public VLViewController {
public:
    explicit StyledScreen(VLTransitionStyle style)
        : style_(style) {}
    VLTransitionStyle transitionStyle() const override { return style_; }

private:
    VLTransitionStyle style_;
};

TEST_F(NavigationTransitionTest, FadingScreensFadeBothWaysEverythingElseSlides) {
    using Op = kit::NavigationOperation;
    auto plain = std::make_shared<StyledScreen>(VLTransitionStyle::Slide);
    auto foreign = std::make_shared<kit::ViewController>();
    {
        auto special = std::make_shared<StyledScreen>(VLTransitionStyle::Fade);
        // A fade happens only when pushing to a Fade screen or popping from one; the reverse
        // directions slide.
        EXPECT_TRUE(stack->shouldFade(Op::Push, plain, special));
        EXPECT_TRUE(stack->shouldFade(Op::Pop, special, plain));
        EXPECT_FALSE(stack->shouldFade(Op::Push, special, plain));
        EXPECT_FALSE(stack->shouldFade(Op::Pop, plain, special));
    }
    // With a plain kit::ViewController on either side, the stack does not fade.
    EXPECT_FALSE(stack->shouldFade(Op::Push, plain, foreign));
    EXPECT_FALSE(stack->shouldFade(Op::Pop, foreign, plain));
}

TEST_F(NavigationTransitionTest, AnUnanimatedPushTellsOnlyTheIncomingScreen) {
    auto game = screen("G");
    game->game = true;
    stack->pushViewController(game, false);
    // Without animation the appearance calls come first, then the incoming screen's forward calls
    // with a duration of 0; home gets no forward call.
    EXPECT_EQ(log, (CallLog{"H didDisappear", "G didAppear", "G willForward in 0 nil", "G didForward in"}));
}

TEST_F(NavigationTransitionTest, APresentedStackSlidesUpAndItsCloseButtonSlidesItDown) {
    auto settings = screen("S");
    auto settingsStack = VLNavigationViewController::initWithRootViewController(settings);
    stack->presentViewController(settingsStack, true);
    // The presented controller is a navigation stack, so home's info names class:stack.
    EXPECT_EQ(log, (CallLog{"H willForward out 0.4 {class:stack}", "S willForward in 0.4 nil"}));
    log.clear();
    window->layoutIfNeeded();
    advance(0.1);
    snapshot("present-midway");
    advance(0.1);
    // The stack's centre is at 333.5 at 0.2 s and 40 points lower at 0.3 s, before the 0.4 s end.
    EXPECT_NEAR(shown(settingsStack).position.y, 333.5, 1e-6);
    advance(0.1);
    EXPECT_NEAR(shown(settingsStack).position.y, 373.5, 1e-6);
    advance(0.11);
    EXPECT_EQ(log, (CallLog{"S didForward in", "H didForward out", "H didDisappear", "S didAppear"}));
    // The presented stack's root shows its back button with the close icon.
    EXPECT_TRUE(settings->isBackButtonVisible());
    EXPECT_EQ(settings->backImageName(), "close-icon");

    log.clear();
    // Lays out the window so the close button is in place before the tap at (26, 26).
    window->layoutIfNeeded();
    host->tap({26, 26});
    // The close tap plays the back sound and dismisses with the same 0.25 s back calls as a pop.
    EXPECT_EQ(sounds->names, std::vector<std::string>{"back"});
    EXPECT_EQ(log, (CallLog{"S willBack out 0.25 nil", "H willBack in 0.25 nil"}));
    advance(0.125);
    EXPECT_NEAR(shown(settingsStack).frame().origin.y, 333.5, 1e-6);
    advance(0.13);
    // The log was not cleared after the tap, so the will-calls stay at its front.
    EXPECT_EQ(log, (CallLog{"S willBack out 0.25 nil", "H willBack in 0.25 nil", "H didBack in",
                            "S didBack out", "S didDisappear", "H didAppear"}));
    EXPECT_EQ(stack->presentedViewController(), nullptr);
    // After the dismissal the window's root view is the home stack's view again.
    EXPECT_EQ(window->rootView(), stack->view());
}

TEST_F(NavigationTransitionTest, AReleasedSwipeFinishesWhenFastOrFarEnough) {
    struct Case {
        double fraction, velocity;
        bool finishes;
    };
    // By this table a release finishes when the fraction is at least 0.5 or the velocity at least
    // 100, both bounds inclusive. A fast backward release does not undo a far swipe: 0.9 finishes
    // at -300 while 0.1 does not.
    const Case cases[] = {{0.3, 150, true},  {0.49, 99, false}, {0.5, 0, true},
                          {0.49, 100, true}, {0.9, -300, true}, {0.1, -300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fraction) + " at " + std::to_string(c.velocity));
        EXPECT_EQ(VLNavigationViewController::swipeShouldFinish(c.velocity, c.fraction), c.finishes);
    }
}

class EdgeSwipeTest : public NavigationTransitionTest {
protected:
    // Each swipe test starts with Themes pushed over home, the 0.4 s push waited out and the log
    // cleared.
    void SetUp() override {
        NavigationTransitionTest::SetUp();
        themes = screen("Themes");
        stack->pushViewController(themes, true);
        advance(0.5);
        log.clear();
    }
    std::shared_ptr<ProtocolScreen> themes;
};

TEST_F(EdgeSwipeTest, AFastSwipePopsTheScreen) {
    host->edgeSwipe(300, 200, 0.3, 10);
    advance(0.5);
    EXPECT_EQ(log, (CallLog{"Themes willBack out 0.25 nil", "H willBack in 0.25 nil", "H didBack in",
                            "Themes didBack out", "Themes didDisappear", "H didAppear"}));
    EXPECT_EQ(stack->viewControllers(), std::vector<ViewControllerPtr>{home});
    // The interaction controller is dropped once the swipe-driven pop ends.
    EXPECT_EQ(stack->interactionController(), nullptr);
}

TEST_F(EdgeSwipeTest, TheScreenFollowsTheFingerAndASlowShortSwipeIsCancelled) {
    host->touchDown({0, 300});
    // Twelve moves of 5 points, each 0.1 s apart, reach 60 points at 50 points a second.
    for (int i = 1; i <= 12; ++i) {
        host->advance(0.1);
        host->touchMove({5.0 * i, 300});
    }
    ASSERT_NE(stack->interactionController(), nullptr);
    snapshot("swipe-held");
    const double fraction = stack->interactionController()->percentComplete();
    // 60 of 375 points is 0.16 complete, and the screen's left edge follows at 0.16 × 375 = 60.
    EXPECT_NEAR(fraction, 60.0 / 375, 1e-9);
    EXPECT_NEAR(shown(themes).frame().origin.x, fraction * 375, 1e-6);
    host->touchUp({60, 300});
    advance(0.5);
    // The back did-calls still come, but no appearance did-calls, and the stack is as it was.
    EXPECT_EQ(log, (CallLog{"Themes willBack out 0.25 nil", "H willBack in 0.25 nil", "H didBack in",
                            "Themes didBack out"}));
    EXPECT_EQ(stack->viewControllers(), (std::vector<ViewControllerPtr>{home, themes}));
    // Cancelling keeps Themes in the container, takes home's view out, and leaves Themes appeared.
    EXPECT_EQ(themes->view()->superview(), stack->containerView().get());
    EXPECT_EQ(home->view()->superview(), nullptr);
    EXPECT_EQ(shown(themes).frame().origin.x, 0);
    EXPECT_EQ(themes->appearance(), kit::ViewController::Appearance::Appeared);

    // And the stack works as before.
    log.clear();
    // A normal back-button pop still works after the cancel.
    window->layoutIfNeeded();
    host->tap({26, 26});
    advance(0.3);
    EXPECT_EQ(stack->viewControllers(), std::vector<ViewControllerPtr>{home});
}

TEST_F(EdgeSwipeTest, NoSwipeBeginsOverAScreenThatRefusesItAndTheRootAlonePopsNothing) {
    auto game = screen("G");
    game->game = true;
    game->players = true;
    // Setting players makes allowsEdgeSwipe false, so a swipe over this screen starts nothing.
    stack->pushViewController(game, false);
    log.clear();
    host->edgeSwipe(300, 250);
    advance(0.5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stack->topViewController(), game);

    // With only the root left there is nothing to pop, and no interaction controller is made.
    stack->popToRootViewControllerAnimated(false);
    log.clear();
    host->edgeSwipe(300, 250);
    advance(0.5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stack->viewControllers(), std::vector<ViewControllerPtr>{home});
    EXPECT_EQ(stack->interactionController(), nullptr);
}

TEST_F(EdgeSwipeTest, NoSwipeBeginsWhileAPopRuns) {
    // Otherwise a second pop would wait behind the first and take off one screen too many.
    auto about = screen("A");
    stack->pushViewController(about, false);
    // The animated pop of A is still running when the swipe comes, so only that pop happens and
    // Themes ends on top.
    stack->popViewControllerAnimated(true);
    host->edgeSwipe(300, 250, 0.1, 3);
    advance(0.5);
    EXPECT_EQ(stack->viewControllers(), (std::vector<ViewControllerPtr>{home, themes}));
    EXPECT_EQ(log.back(), "Themes didAppear");
}

} // namespace
} // namespace velmora::test
