/*
 * Checks the named timing curves against reference values at a quarter and a half, exact ends at 0
 * and 1, clamping of inputs outside 0 to 1, overshoot above 1, and that output never drops as
 * input rises.
 */
#include "kit/layers/TimingFunction.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(TimingFunction, NamedCurvesKeepTheirEndsAndShapes) {
    struct Case {
        const char* name;
        TimingFunction f;
        double atQuarter;
        double atHalf;
    };
    // Reference values of the standard cubic curves (solved independently to 1e-3).
    const Case cases[] = {
        {"linear", TimingFunction::linear(), 0.25, 0.5},
        {"easeIn", TimingFunction::easeIn(), 0.0935, 0.3153},
        {"easeOut", TimingFunction::easeOut(), 0.3781, 0.6846},
        {"easeInEaseOut", TimingFunction::easeInEaseOut(), 0.1291, 0.5},
        {"default", TimingFunction::defaultCurve(), 0.4085, 0.8024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.f.evaluate(0), 0);
        EXPECT_DOUBLE_EQ(c.f.evaluate(1), 1);
        EXPECT_NEAR(c.f.evaluate(0.25), c.atQuarter, 2e-3);
        EXPECT_NEAR(c.f.evaluate(0.5), c.atHalf, 2e-3);
    }
}

TEST(TimingFunction, ClampsInputAndAllowsOvershootingCurves) {
    auto f = TimingFunction::easeInEaseOut();
    EXPECT_DOUBLE_EQ(f.evaluate(-1), 0);
    EXPECT_DOUBLE_EQ(f.evaluate(2), 1);
    // A second control point at y = 1.6 lifts the curve above 1 before it settles at 1.
    auto back = TimingFunction::cubic(0.3, 1.6, 0.7, 1.0);
    EXPECT_GT(back.evaluate(0.6), 1.0);
    // Curves are monotonic in time: progress is found for every x.
    double last = -1;
    // 101 samples from 0 to 1; each must be at least the one before.
    for (int i = 0; i <= 100; ++i) {
        double y = TimingFunction::easeOut().evaluate(i / 100.0);
        EXPECT_GE(y, last);
        last = y;
    }
}

} // namespace
} // namespace kit
