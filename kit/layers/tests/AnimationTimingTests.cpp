/*
 * Checks animation timing through the values that animations write into LayerProperties. It covers
 * fill modes around the active span, the default duration, repeats and autoreverse, timing curves,
 * transform sub-keys, keyframe segments, groups and cross-fades. It ends with a
 * decompose-then-compose round trip of TransformComponents.
 */
#include "kit/layers/AnimationGroup.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/KeyframeAnimation.h"
#include "kit/layers/LayerProperties.h"
#include "kit/layers/ResolvedValues.h"
#include "kit/layers/TransformComponents.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kit {
namespace {

// The opacity an animation gives a layer (model opacity 1) at a time, begin time as set.
double opacityAt(const Animation& a, double t) {
    LayerProperties p;
    ResolvedValues none;
    a.apply(p, t, 0, none);
    return p.opacity;
}

TEST(AnimationTiming, BasicAnimationBeforeDuringAndAfterByFillMode) {
    struct Case {
        FillMode fill;
        double time;
        double opacity;
    };
    // Each animation runs 0.2 to 0.8 over 1 s from time 1.0, so at 1.5 it is halfway, at 0.5. At
    // 2.0 the active span is over. Only Forwards and Both hold 0.8 after it, and only Backwards
    // and Both hold 0.2 before it.
    const Case cases[] = {
        {FillMode::Removed, 0.5, 1},     {FillMode::Removed, 1.0, 0.2},  {FillMode::Removed, 1.5, 0.5},
        {FillMode::Removed, 2.0, 1},     {FillMode::Forwards, 2.5, 0.8}, {FillMode::Forwards, 0.5, 1},
        {FillMode::Backwards, 0.5, 0.2}, {FillMode::Backwards, 2.5, 1},  {FillMode::Both, 0.0, 0.2},
        {FillMode::Both, 3.0, 0.8},
    };
    for (const auto& c : cases) {
        auto a = BasicAnimation::make("opacity", 0.2, 0.8, 1.0);
        a->setBeginTime(1.0);
        a->setFillMode(c.fill);
        SCOPED_TRACE(testing::Message() << "fill " << int(c.fill) << " at " << c.time);
        EXPECT_NEAR(opacityAt(*a, c.time), c.opacity, 1e-9);
    }
}

TEST(AnimationTiming, ZeroDurationMeansDefaultAndRepeatsAndAutoreverseFoldTime) {
    auto a = BasicAnimation::make("opacity", 0.0, 1.0);
    // A zero duration uses 0.25 s, so 0.125 is halfway from 0 to 1.
    EXPECT_DOUBLE_EQ(a->effectiveDuration(), 0.25);
    EXPECT_NEAR(opacityAt(*a, 0.125), 0.5, 1e-9);

    auto r = BasicAnimation::make("opacity", 0.0, 1.0, 1.0);
    r->setRepeatCount(2);
    r->setAutoreverses(true);
    // Two repeats of a 1 s pass that goes there and back take 4 s.
    EXPECT_DOUBLE_EQ(r->activeDuration(), 4.0);
    EXPECT_NEAR(opacityAt(*r, 0.25), 0.25, 1e-9);
    // At 1.25 the first pass is returning, a quarter of the way back from 1.
    EXPECT_NEAR(opacityAt(*r, 1.25), 0.75, 1e-9); // going back
    EXPECT_NEAR(opacityAt(*r, 2.25), 0.25, 1e-9); // second pass
    r->setFillMode(FillMode::Forwards);
    EXPECT_NEAR(opacityAt(*r, 9), 0.0, 1e-9); // an autoreversed animation ends where it began

    auto forever = BasicAnimation::make("opacity", 1.0, 0.4);
    // A repeat count of float's maximum is taken as endless. At 1000.125 with the 0.25 s default,
    // 4000.5 passes have run, so the value is halfway from 1.0 to 0.4, which is 0.7.
    forever->setRepeatCount(std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isinf(forever->activeDuration()));
    EXPECT_NEAR(opacityAt(*forever, 1000.125), 0.7, 1e-6);
}

TEST(AnimationTiming, TimingFunctionShapesProgress) {
    auto a = BasicAnimation::make("position.x", 0.0, 100.0, 1.0);
    a->setTimingFunction(TimingFunction::easeIn());
    LayerProperties p;
    a->apply(p, 0.5, 0, ResolvedValues{});
    // easeIn reaches about 0.3153 of the way at half the time.
    EXPECT_NEAR(p.position.x, 31.53, 0.05);
}

TEST(AnimationTiming, TransformSubKeysKeepTheOtherParts) {
    LayerProperties p;
    // The model turns by π/2. Scaling (2, 0) down to 0.5 gives (1, 0), and keeping the rotation
    // turns it to (0, 1).
    p.transform = AffineTransform::rotation(M_PI / 2);
    auto scale = BasicAnimation::make("transform.scale", 1.0, 0.5, 1.0);
    scale->apply(p, 1.0 - 1e-9, 0, ResolvedValues{});
    Point mapped = p.transform.apply(Point{2, 0});
    EXPECT_NEAR(mapped.x, 0, 1e-6);
    EXPECT_NEAR(mapped.y, 1, 1e-6);

    LayerProperties q;
    auto rotation = BasicAnimation::make("transform.rotation", 0.0, M_PI, 1.0);
    rotation->apply(q, 0.5, 0, ResolvedValues{});
    // Halfway from 0 to π is π/2, which maps (1, 0) to y = 1.
    EXPECT_NEAR(q.transform.apply(Point{1, 0}).y, 1, 1e-9);
}

TEST(KeyframeAnimation, ValuesAtKeyTimesWithSegmentCurves) {
    auto k = KeyframeAnimation::make("transform.scale");
    k->setValues({1.0, 0.96, 1.0});
    k->setKeyTimes({0, 0.4, 1});
    k->setTimingFunctions({TimingFunction::easeOut(), TimingFunction::easeInEaseOut()});
    k->setDuration(0.25);
    struct Case {
        double t;
        double scale;
    };
    // With key times 0, 0.4, 1 over 0.25 s, t = 0.1 is the middle key, 0.96. t = 0.175 is halfway
    // through the second segment, where easeInEaseOut gives 0.5, so the value is 0.98. t = 0.05 is
    // halfway through the first segment, where easeOut gives about 0.6846.
    const Case cases[] = {{0, 1}, {0.1, 0.96}, {0.25 - 1e-9, 1}, {0.175, 0.98}, {0.05, 1 - 0.04 * 0.6846}};
    for (const auto& c : cases) {
        LayerProperties p;
        k->apply(p, c.t, 0, ResolvedValues{});
        EXPECT_NEAR(TransformComponents::decompose(p.transform).scaleX, c.scale, 1e-3) << "at " << c.t;
    }
}

TEST(KeyframeAnimation, KeyTimesGoingBackwardsLetTheLaterSegmentWin) {
    // Keyframes 0:(0 → 10 at 0.6), then a later segment that restarts at 0.2 and runs to 1.
    auto k = KeyframeAnimation::make("opacity");
    k->setValues({0.0, 0.6, 0.2, 1.0});
    k->setKeyTimes({0, 0.6, 0.2, 1});
    k->setDuration(1);
    struct Case {
        double t;
        double value;
    };
    // In both the first and the last segment the value equals the time, so every expected value is
    // t itself.
    const Case cases[] = {{0.1, 0.1}, {0.2, 0.2}, {0.5, 0.5}, {0.6, 0.6}, {0.9, 0.9}};
    for (const auto& c : cases) {
        LayerProperties p;
        k->apply(p, c.t, 0, ResolvedValues{});
        EXPECT_NEAR(p.opacity, c.value, 1e-9) << "at " << c.t;
    }
}

// Three values with two key times are spread at 0, 0.5 and 1, so 0.75 lies halfway from 10 to 30.
TEST(KeyframeAnimation, MismatchedKeyTimesSpreadEvenlyAndPathsMovePoints) {
    auto k = KeyframeAnimation::make("position.x");
    k->setValues({0.0, 10.0, 30.0});
    k->setKeyTimes({0, 1});
    k->setDuration(1);
    LayerProperties p;
    k->apply(p, 0.75, 0, ResolvedValues{});
    EXPECT_NEAR(p.position.x, 20, 1e-9);

    auto path = KeyframeAnimation::make("position");
    path->setPath(AnimationPath::cubic({0, 0}, {50, 0}, {50, 0}, {100, 100}));
    path->setDuration(1);
    LayerProperties q;
    path->apply(q, 0.5, 0, ResolvedValues{});
    // Only the path's end point has a nonzero y, so y at parameter 0.5 is 0.125 × 100.
    EXPECT_NEAR(q.position.x, 3 * 0.25 * 0.5 * 50 + 3 * 0.5 * 0.25 * 50 + 0.125 * 100, 1e-9);
    EXPECT_NEAR(q.position.y, 12.5, 1e-9);
}

TEST(AnimationGroup, MembersBeginInGroupTimeAndInheritItsDuration) {
    auto late = BasicAnimation::make("opacity", 0.0, 1.0, 0.5);
    late->setBeginTime(0.5);
    auto whole = BasicAnimation::make("position.x", 0.0, 100.0); // no duration: the group's
    auto g = AnimationGroup::make({late, whole}, 1.0);
    g->setBeginTime(10);

    LayerProperties p;
    // Group time is 0.25: the late member has not begun, and the whole member, inheriting 1 s, is
    // a quarter of the way.
    g->apply(p, 10.25, 0, ResolvedValues{});
    EXPECT_DOUBLE_EQ(p.opacity, 1); // the late member shows nothing yet
    EXPECT_NEAR(p.position.x, 25, 1e-9);

    LayerProperties q;
    g->apply(q, 10.75, 0, ResolvedValues{});
    // At group time 0.75 the late member is 0.25 s into its 0.5 s, halfway.
    EXPECT_NEAR(q.opacity, 0.5, 1e-9);
    EXPECT_NEAR(q.position.x, 75, 1e-9);

    LayerProperties after;
    g->apply(after, 11.5, 0, ResolvedValues{});
    EXPECT_DOUBLE_EQ(after.position.x, 0); // nothing shows after a group that does not fill
    // Group time 1.5 is past the group's 1 s; filling now needs Forwards on both the group and the
    // member.
    g->setFillMode(FillMode::Forwards);
    whole->setFillMode(FillMode::Forwards);
    g->apply(after, 11.5, 0, ResolvedValues{});
    EXPECT_DOUBLE_EQ(after.position.x, 100);
    EXPECT_DOUBLE_EQ(after.opacity, 1); // the member without its own fill shows nothing
}

TEST(AnimationValues, ContentsCrossFadeAndColoursMix) {
    auto a = Image::create({2, 2});
    auto b = Image::create({2, 2});
    LayerProperties p;
    // At a share of 0.25, contents already holds the target image and the old one is kept as
    // fadingContents. At 1 the old one is dropped.
    p.setInterpolated(KeyPath::Contents, a, b, 0.25);
    EXPECT_EQ(p.contents, b);
    EXPECT_EQ(p.fadingContents, a);
    EXPECT_DOUBLE_EQ(p.contentsFade, 0.25);
    p.setInterpolated(KeyPath::Contents, a, b, 1);
    EXPECT_EQ(p.contents, b);
    EXPECT_EQ(p.fadingContents, nullptr);

    p.setInterpolated(KeyPath::BackgroundColor, Color::black(), Color::white().withAlpha(0), 0.5);
    // Each channel, alpha included, is mixed on its own. A premultiplied mix would give black at
    // half alpha instead.
    EXPECT_EQ(p.backgroundColor, Color::rgba(0.5, 0.5, 0.5, 0.5));
}

} // namespace
} // namespace kit

namespace kit {
namespace {

// The cases cover identity, rotation with translation, unequal scale, a mirror, a pure shear and a
// half turn.
TEST(TransformComponents, DecomposeThenComposeGivesTheSameMap) {
    const AffineTransform cases[] = {
        AffineTransform::identity(),
        AffineTransform::rotation(2.5).concat(AffineTransform::translation(3, -4)),
        AffineTransform::scaling(2, 0.5).concat(AffineTransform::rotation(-0.35)),
        AffineTransform::scaling(-1, 1),     // mirrored
        AffineTransform{1, 0, 0.4, 1, 5, 6}, // sheared
        AffineTransform::scaling(0.96, 0.96).rotated(M_PI),
    };
    for (const auto& t : cases) {
        AffineTransform back = TransformComponents::decompose(t).compose();
        EXPECT_NEAR(back.a, t.a, 1e-9);
        EXPECT_NEAR(back.b, t.b, 1e-9);
        EXPECT_NEAR(back.c, t.c, 1e-9);
        EXPECT_NEAR(back.d, t.d, 1e-9);
        EXPECT_NEAR(back.tx, t.tx, 1e-9);
        EXPECT_NEAR(back.ty, t.ty, 1e-9);
    }
}

} // namespace
} // namespace kit
