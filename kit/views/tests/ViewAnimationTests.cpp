/*
 * Tests View::animate: changes made inside an animation block set the model values at once, while
 * the layer's presentation values move over the duration as the virtual clock is pushed on with
 * advance(). The fixture adds a 100 x 100 view and lets 0.1 s pass before each test. shownAlpha
 * and shownCenter read the presentation layer rather than the model. Further tests cover a delay,
 * a new animation replacing a running one, an empty block, and how each curve paces the move.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kit/layers/Layer.h"
#include "kit/views/tests/ViewTestSupport.h"

namespace kit {
namespace {

using testing::ViewTest;

class ViewAnimationTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view = addView({0, 0, 100, 100});
        advance(0.1); // the view has been on screen for a while
    }
    // Reads the presentation copy, which is the value that moves during an animation.
    // view->alpha() gives the model value, which jumps straight to the target.
    double shownAlpha() const { return view->layer()->presentation().opacity; }
    Point shownCenter() const { return view->layer()->presentation().position; }

    std::shared_ptr<View> view;
};

TEST_F(ViewAnimationTest, ChangesInsideABlockMoveOverTheDurationAndModelValuesChangeAtOnce) {
    std::vector<bool> completions;
    ViewAnimationOptions options;
    options.duration = 1;
    options.curve = ViewAnimationCurve::Linear;
    View::animate(options, [&] {
        view->setAlpha(0);
        view->setCenter({150, 50});
    }, [&](bool finished) { completions.push_back(finished); });

    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->center(), Point(150, 50));
    // A quarter into a linear 1 s move: alpha goes 1 to 0, so it shows 0.75, and centre x goes 50
    // to 150, so it shows 75.
    advance(0.25);
    EXPECT_NEAR(shownAlpha(), 0.75, 1e-6);
    EXPECT_NEAR(shownCenter().x, 75, 1e-6);
    // At 0.75 s alpha shows 0.25, and the completion has not run yet.
    advance(0.5);
    EXPECT_NEAR(shownAlpha(), 0.25, 1e-6);
    EXPECT_TRUE(completions.empty());
    // 1.05 s in total passes the end, so the presentation settles on the model value and the
    // completion runs once with true.
    advance(0.3);
    EXPECT_EQ(shownAlpha(), 0);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, OutsideABlockChangesAreImmediate) {
    view->setAlpha(0.5);
    view->setBackgroundColor(Color::white());
    EXPECT_EQ(shownAlpha(), 0.5);
    EXPECT_FALSE(view->layer()->hasAnimations());
    // performWithoutAnimation inside an open animation block still applies the change at once.
    View::animate(1, [&] { View::performWithoutAnimation([&] { view->setAlpha(0.2); }); });
    EXPECT_EQ(shownAlpha(), 0.2);
}

TEST_F(ViewAnimationTest, DelayHoldsTheOldValueUntilTheStart) {
    ViewAnimationOptions options;
    options.duration = 1;
    options.delay = 0.5;
    options.curve = ViewAnimationCurve::Linear;
    std::optional<bool> finished;
    View::animate(options, [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    // At 0.4 s the 0.5 s delay has not passed, so the old alpha 1 is still shown.
    advance(0.4);
    EXPECT_EQ(shownAlpha(), 1);
    advance(0.6); // 0.5 s into the move
    EXPECT_NEAR(shownAlpha(), 0.5, 1e-6);
    // 1.6 s in total is past the delay plus the duration (1.5 s).
    advance(0.6);
    EXPECT_EQ(finished, true);
}

TEST_F(ViewAnimationTest, ANewAnimationOfTheSamePropertyStopsTheOldOneUnfinished) {
    std::vector<std::pair<int, bool>> completions;
    ViewAnimationOptions options;
    options.duration = 1;
    options.curve = ViewAnimationCurve::Linear;
    View::animate(options, [&] { view->setAlpha(0); }, [&](bool f) { completions.push_back({1, f}); });
    advance(0.5);
    // From the current state: the second move starts where the first one is (0.5), not at 0.
    options.beginFromCurrentState = true;
    // Replaces the running alpha animation, whose completion then reports false.
    View::animate(options, [&] { view->setAlpha(1); }, [&](bool f) { completions.push_back({2, f}); });
    advance(0);
    EXPECT_NEAR(shownAlpha(), 0.5, 1e-6);
    advance(0.5);
    // Halfway through a 1 s move from 0.5 to 1 gives 0.75.
    EXPECT_NEAR(shownAlpha(), 0.75, 1e-6);
    advance(0.6);
    EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
}

TEST_F(ViewAnimationTest, WithoutCurrentStateTheMoveStartsFromTheOldModelValue) {
    ViewAnimationOptions options;
    options.duration = 1;
    options.curve = ViewAnimationCurve::Linear;
    View::animate(options, [&] { view->setAlpha(0); });
    advance(0.5);
    View::animate(options, [&] { view->setAlpha(1); });
    // A quarter of the move 0 to 1 gives 0.25, though the first move was showing 0.5 when it was
    // replaced.
    advance(0.25);
    EXPECT_NEAR(shownAlpha(), 0.25, 1e-6); // from the model value 0
}

TEST_F(ViewAnimationTest, ABlockWithNothingToMoveCompletesOnTheNextPass) {
    std::optional<bool> finished;
    // Nothing animatable changes, so the completion is not called inside animate. It runs on the
    // next run-loop pass, which advance(0) gives.
    View::animate(1, [] {}, [&](bool f) { finished = f; });
    EXPECT_FALSE(finished);
    advance(0);
    EXPECT_EQ(finished, true);
}

TEST_F(ViewAnimationTest, CurvesPaceTheMove) {
    struct Case {
        ViewAnimationCurve curve;
        bool aheadOfLinear; // at a quarter of the time
    };
    // A linear curve has done 0.25 of the move at a quarter of the time. EaseOut starts fast and
    // is ahead; EaseIn and EaseInOut start slowly and are behind.
    for (const Case& c : {Case{ViewAnimationCurve::EaseOut, true}, Case{ViewAnimationCurve::EaseIn, false},
                          Case{ViewAnimationCurve::EaseInOut, false}}) {
        // Resets alpha for each case; the advance(1) at the end of the loop lets the previous move
        // finish first.
        view->setAlpha(1);
        ViewAnimationOptions options;
        options.duration = 1;
        options.curve = c.curve;
        View::animate(options, [&] { view->setAlpha(0); });
        advance(0.25);
        const double progress = 1 - shownAlpha();
        EXPECT_EQ(progress > 0.25, c.aheadOfLinear);
        advance(1);
    }
}

} // namespace
} // namespace kit
