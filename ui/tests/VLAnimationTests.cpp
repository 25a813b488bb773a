/*
 * Checks the animations VLAnimation builds by sampling them rather than only reading their fields.
 * shownAt adds an animation to a fresh layer and asks for its presentation at an offset from the
 * current media time. scaleOf and rotationOf then pull numbers out of that presentation's
 * transform. SetUp puts the shared run loop on a virtual clock, so the media time read when an
 * animation is built matches the one shownAt reads. Tests that drive layer_ move time themselves
 * with advance. Each test pins durations, key times, keyframe values and sampled states, so a
 * changed timing constant shows up here as an exact number.
 */
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/TransformComponents.h"
#include "ui/animation/VLAnimation.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using kit::AnimationPtr;
using kit::KeyframeAnimation;
using kit::LayerProperties;
using kit::Point;

// Fixture for every animation test. layer_ is one persistent layer for the tests that add
// animations and advance the clock. shownAt builds a throwaway layer for each sample, so samples
// never see each other's animations.
class VLAnimationTest : public testing::Test {
protected:
    void SetUp() override {
        // Must run before anything reads the clock, because every expected time below is an offset
        // from Clock::mediaTime taken when the animation is built.
        kit::RunLoop::sharedInstance().useVirtualClock(50);
        // Same model position as the layers shownAt builds, so an animation that has not begun
        // shows (10, 10), as the flight test expects.
        layer_->setPosition({10, 10});
    }

    // The layer as drawn `t` seconds after the animation was added (now).
    LayerProperties shownAt(const AnimationPtr& animation, double t) {
        // A new layer per call keeps earlier samples from stacking animations on the same layer.
        auto layer = kit::Layer::make();
        layer->setPosition({10, 10});
        // The model opacity is what shows before an animation's begin time; the extra counter test
        // sets it to 0 first.
        layer->setOpacity(model_opacity_);
        layer->addAnimation(animation);
        // With the virtual clock, mediaTime here equals the time the animation was created, so t
        // is the offset into the animation.
        return layer->presentationAt(kit::Clock::mediaTime() + t);
    }
    static double scaleOf(const LayerProperties& p) {
        // Reads only the x scale, so a y scale that differs from it would pass unnoticed.
        return kit::TransformComponents::decompose(p.transform).scaleX;
    }
    static double rotationOf(const LayerProperties& p) {
        return kit::TransformComponents::decompose(p.transform).rotation;
    }
    // Only meaningful for keyframe animations whose values are plain numbers, such as a scale or
    // position.x.
    static std::vector<double> numbers(const KeyframeAnimation& k) {
        std::vector<double> v;
        for (const auto& value : k.values())
            v.push_back(value.asNumber());
        return v;
    }

    kit::LayerPtr layer_ = kit::Layer::make();
    double model_opacity_ = 1;
};

TEST_F(VLAnimationTest, TapFeedbackPulsesToTheScaleAndBack) {
    auto pulse = VLAnimation::tapFeedbackAnimationWithScale(1.1);
    EXPECT_DOUBLE_EQ(pulse->duration(), 0.25);
    // At 0.1 s into the 0.25 s pulse the scale sits at the requested peak of 1.1.
    EXPECT_NEAR(scaleOf(shownAt(pulse, 0.1)), 1.1, 1e-9);
    // Sampled a nanosecond before the end, where the pulse has come back to 1.
    EXPECT_NEAR(scaleOf(shownAt(pulse, 0.25 - 1e-9)), 1.0, 1e-6);
    // The default pulse's second keyframe is 0.96 stored as a float, so the exact compare is
    // against the float-rounded value.
    EXPECT_EQ(numbers(*VLAnimation::tapFeedbackAnimation())[1], static_cast<double>(0.96f));
    // Each call returns a new animation object.
    EXPECT_NE(VLAnimation::tapFeedbackAnimation(), VLAnimation::tapFeedbackAnimation());
}

TEST_F(VLAnimationTest, PressIsHeldOnceAndReleaseAnswersWhetherThereWasOne) {
    // A release with no press on the layer reports false and adds nothing.
    EXPECT_FALSE(VLAnimation::releaseAnimationOnLayer(*layer_));
    EXPECT_FALSE(layer_->hasAnimations());

    VLAnimation::pressedAnimationOnLayer(*layer_);
    auto press = layer_->animationForKey("pressed_animation");
    // Pressing again keeps the same animation object under "pressed_animation" instead of
    // restarting it.
    VLAnimation::pressedAnimationOnLayer(*layer_);
    EXPECT_EQ(layer_->animationForKey("pressed_animation"), press);
    // After 0.5 s the press has reached kPressScale and is still on the layer, holding that scale.
    kit::RunLoop::sharedInstance().advance(0.5);
    EXPECT_TRUE(VLAnimation::layerHasPressedAnimation(*layer_));
    EXPECT_NEAR(scaleOf(layer_->presentation()), VLAnimation::kPressScale, 1e-9);

    EXPECT_TRUE(VLAnimation::releaseAnimationOnLayer(*layer_));
    EXPECT_FALSE(VLAnimation::layerHasPressedAnimation(*layer_));
    // Just after the release, the presentation is still at the pressed scale, so the release
    // animation starts from where the press left off.
    EXPECT_NEAR(scaleOf(layer_->presentation()), VLAnimation::kPressScale, 1e-9);
    // The release is finished and removed within 0.1 s, leaving the model scale of 1.
    kit::RunLoop::sharedInstance().advance(0.1);
    EXPECT_FALSE(layer_->hasAnimations());
    EXPECT_NEAR(scaleOf(layer_->presentation()), 1.0, 1e-9);

    // The forced release reports true and animates even though no press is on the layer.
    EXPECT_TRUE(VLAnimation::releaseAnimationOnLayerForce(*layer_, true));
    EXPECT_TRUE(layer_->hasAnimations());
}

TEST_F(VLAnimationTest, WiggleAndBackAndForthGenerator) {
    // With no offsets and zero amplitudes there is nothing to animate, so no animation is
    // returned.
    EXPECT_EQ(VLAnimation::bounceAnimation(std::nullopt, 0, 1, std::nullopt, 0, 1), nullptr);
    auto one = VLAnimation::bounceAnimationWithOffset(1.0);
    ASSERT_EQ(one->animations().size(), 1u);
    // A single offset gives a group of one 0.4 s animation.
    EXPECT_DOUBLE_EQ(one->duration(), 0.4);

    auto shake = VLAnimation::shakeAndBounceAnimation();
    ASSERT_EQ(shake->animations().size(), 2u);
    struct Case {
        double t;
        double rotation;
        double scale;
    };
    // Float literals widened to double, so the expected values carry the same rounding as the
    // code's constants.
    const double r = static_cast<double>(0.08f), q = static_cast<double>(0.04f);
    // Rotation swings +r/0.8, then -r, then +r/1.6 at 0.1, 0.2 and 0.3 s, which is roughly 0.1,
    // -0.08 and 0.05. Meanwhile the scale rises to 1 + q at 0.2 s and is halfway there at 0.1 and
    // 0.3 s.
    const Case cases[] = {{0.1, r / 0.8, 1 + q / 2}, {0.2, -r, 1 + q}, {0.3, r / 1.6, 1 + q / 2}};
    for (const auto& c : cases) {
        auto p = shownAt(shake, c.t);
        EXPECT_NEAR(rotationOf(p), c.rotation, 1e-6) << c.t;
        EXPECT_NEAR(scaleOf(p), c.scale, 1e-6) << c.t;
    }
    // The offset moves the rotation's resting value, so at 0.2 s the swing reads 0.5 - r instead
    // of -r.
    EXPECT_NEAR(rotationOf(shownAt(VLAnimation::shakeAnimationWithOffset(0.5), 0.2)), 0.5 - r, 1e-6);
}

TEST_F(VLAnimationTest, TileBounceWigglesScaleAndShadowTogether) {
    auto bounce = VLAnimation::tileBounceAnimation(0.04);
    EXPECT_DOUBLE_EQ(bounce->duration(), 0.4);
    ASSERT_EQ(bounce->animations().size(), 2u);
    auto p = shownAt(bounce, 0.1);
    // Scale and shadow move in step: at 0.1 s the scale is 1 + 0.04/0.8 = 1.05 and the shadow
    // opacity is 1.2 × 0.05 = 0.06.
    EXPECT_NEAR(scaleOf(p), 1 + 0.04 / 0.8, 1e-9);
    EXPECT_NEAR(p.shadowOpacity, 1.2 * 0.04 / 0.8, 1e-9);
}

TEST_F(VLAnimationTest, ElasticMoveHalvesItsSwingsUntilTheyAreSmall) {
    auto wide = VLAnimation::elasticAnimationFromPositionToPosition({0, 0}, {100, 0});
    std::vector<double> xs;
    for (const auto& v : wide->values())
        xs.push_back(v.asPoint().x);
    // The first swing overshoots by a quarter of the distance (125). Each later swing is half the
    // previous one with the sign flipped: -12.5, +6.25, -3.125 and so on, down to +0.390625. Then
    // the animation lands on 100.
    EXPECT_EQ(xs, (std::vector<double>{0, 125, 87.5, 106.25, 96.875, 101.5625, 99.21875, 100.390625, 100}));
    EXPECT_NEAR(wide->duration(), 0.81, 1e-12);
    // Equal key times: the second key is at one eighth of the duration, compared in float.
    EXPECT_EQ(wide->keyTimes()[1], static_cast<double>(1.0f / 8.0f));
    ASSERT_EQ(wide->timingFunctions().size(), 8u);
    // The first segment eases out, the last eases in and out.
    EXPECT_EQ(wide->timingFunctions()[0], kit::TimingFunction::easeOut());
    EXPECT_EQ(wide->timingFunctions()[7], kit::TimingFunction::easeInEaseOut());

    // A 1-point move stops after the first overshoot: start, 1.25, target.
    auto small = VLAnimation::elasticAnimationFromPositionToPosition({0, 0}, {0, 1});
    ASSERT_EQ(small->values().size(), 3u);
    EXPECT_EQ(small->values()[1].asPoint(), (Point{0, 1.25}));
    EXPECT_NEAR(small->duration(), 0.27, 1e-12);

    // A move to the same point still yields three keyframes, all at that point.
    auto still = VLAnimation::elasticAnimationFromPositionToPosition({5, 5}, {5, 5});
    EXPECT_EQ(still->values().size(), 3u);
    EXPECT_EQ(still->values()[1].asPoint(), (Point{5, 5}));
}

TEST_F(VLAnimationTest, PopInWaitsForItsDelayThenOvershoots) {
    auto now = VLAnimation::standardAppearanceAnimationAfterDelay(0);
    EXPECT_NEAR(now->duration(), 0.36, 1e-12);
    // Opacity is 1 from the first instant when there is no delay, while the scale starts at 0.6.
    EXPECT_DOUBLE_EQ(shownAt(now, 0).opacity, 1);
    EXPECT_NEAR(scaleOf(shownAt(now, 0)), 0.6, 1e-6);
    EXPECT_NEAR(scaleOf(shownAt(now, 0.12)), 1.1, 1e-6);
    // The curve overshoots to 1.1 at 0.12 s and undershoots to 0.95 at 0.24 s before settling
    // within 0.36 s.
    EXPECT_NEAR(scaleOf(shownAt(now, 0.24)), 0.95, 1e-6);

    auto later = VLAnimation::standardAppearanceAnimationAfterDelay(0.5);
    // The delay is added to the duration: 0.5 + 0.36 = 0.86.
    EXPECT_NEAR(later->duration(), 0.86, 1e-12);
    // Opacity stays 0 through the delay, then jumps to 1 at 0.5 s. The scale curve is the same as
    // before, shifted by 0.5 s, so 0.62 s shows the 1.1 peak.
    EXPECT_DOUBLE_EQ(shownAt(later, 0.25).opacity, 0);
    EXPECT_DOUBLE_EQ(shownAt(later, 0.49).opacity, 0);
    EXPECT_NEAR(shownAt(later, 0.5).opacity, 1, 1e-9);
    EXPECT_NEAR(scaleOf(shownAt(later, 0.62)), 1.1, 1e-6);

    auto buttons = VLAnimation::standardAppearanceAnimationAfterDelayScaleRatio(0, 0.96);
    auto elastic = std::dynamic_pointer_cast<KeyframeAnimation>(buttons->animations()[0]);
    ASSERT_NE(elastic, nullptr);
    auto v = numbers(*elastic);
    ASSERT_EQ(v.size(), 4u);
    // With the 0.96 ratio the overshoot and undershoot shrink to 1.01 and 0.995.
    EXPECT_NEAR(v[1], 1.01, 1e-9);
    EXPECT_NEAR(v[2], 0.995, 1e-9);
}

TEST_F(VLAnimationTest, TileTransitionKeyTimesTimingsAndContents) {
    auto a = kit::Image::create({4, 4}), b = kit::Image::create({4, 4}), c = kit::Image::create({4, 4});
    // Three images and two delays: one content change at 0 s and one at 0.4 s, each with a
    // press-like scale dip.
    auto group = VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({a, b, c}, {0, 0.4}, true);
    ASSERT_NE(group, nullptr);
    // The last change starts at 0.4 s and takes 0.25 s, so the group lasts 0.65 s.
    EXPECT_NEAR(group->duration(), 0.65, 1e-12);
    auto scale = std::dynamic_pointer_cast<KeyframeAnimation>(group->animations()[0]);
    // Key times in seconds are 0, 0, 0.125, 0.25, 0.4, 0.525 and 0.65, divided by 0.65. Each
    // change dips for 0.125 s and comes back by 0.25 s after its delay, and the last key is the
    // group's end.
    const std::vector<double> times{0, 0, 0.125 / 0.65, 0.25 / 0.65, 0.4 / 0.65, 0.525 / 0.65, 1};
    ASSERT_EQ(scale->keyTimes().size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(scale->keyTimes()[i], times[i], 1e-12);
    using kit::TimingFunction;
    EXPECT_EQ(scale->timingFunctions(),
              (std::vector<TimingFunction>{TimingFunction::defaultCurve(), TimingFunction::easeOut(),
                                           TimingFunction::easeInEaseOut(), TimingFunction::defaultCurve(),
                                           TimingFunction::easeOut(), TimingFunction::easeInEaseOut()}));
    // 0.125 s is the bottom of the first dip.
    EXPECT_NEAR(scaleOf(shownAt(group, 0.125)), VLAnimation::kPressScale, 1e-9);
    auto mid = shownAt(group, 0.4 + 0.0625);
    // 0.0625 s into the second change, c is shown while b fades out.
    EXPECT_EQ(mid.contents, c);
    EXPECT_EQ(mid.fadingContents, b);
    EXPECT_EQ(shownAt(group, 0.3).contents, b);

    // Changes closer together than a step: the second one starts at its own delay.
    auto close = VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({a, b, c}, {0, 0.1}, true);
    // When the second change starts before the first has finished, each change still follows its
    // own delay: b over a until 0.1 s, then c over b.
    EXPECT_EQ(shownAt(close, 0.05).contents, b);
    EXPECT_EQ(shownAt(close, 0.05).fadingContents, a);
    EXPECT_EQ(shownAt(close, 0.15).contents, c);
    EXPECT_EQ(shownAt(close, 0.15).fadingContents, b);
    EXPECT_EQ(shownAt(close, 0.3).contents, c);

    auto flat = VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({a, b}, {0.1}, false);
    ASSERT_EQ(flat->animations().size(), 1u);
    // Without the scale the group holds only the contents animation: 0.1 + 0.25 = 0.35 s.
    EXPECT_NEAR(flat->duration(), 0.35, 1e-12);
    // Two images allow exactly one delay. Two delays, or no images at all, return no animation.
    EXPECT_EQ(VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({a, b}, {0, 0.1}, true), nullptr);
    EXPECT_EQ(VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({}, {}, true), nullptr);
}

TEST_F(VLAnimationTest, DisappearanceAndAlertPanels) {
    auto gone = VLAnimation::standardDisappearanceAnimation();
    EXPECT_DOUBLE_EQ(gone->duration(), 0.1);
    // Halfway through the 0.1 s disappearance the scale is 0.8 and the opacity 0.5.
    auto p = shownAt(gone, 0.05);
    EXPECT_NEAR(scaleOf(p), 0.8, 1e-9);
    EXPECT_NEAR(p.opacity, 0.5, 1e-9);

    auto appear = VLAnimation::alertViewAppearance();
    EXPECT_DOUBLE_EQ(appear->duration(), 0.4);
    EXPECT_NEAR(scaleOf(shownAt(appear, 0)), 0.9, 1e-9);
    // The alert starts at 0.9 scale and passes 1.04 at 0.2 s, while it is half faded in.
    EXPECT_NEAR(scaleOf(shownAt(appear, 0.2)), 1.04, 1e-9);
    EXPECT_NEAR(shownAt(appear, 0.2).opacity, 0.5, 1e-9);

    auto disappear = VLAnimation::alertViewDisappearance();
    EXPECT_DOUBLE_EQ(disappear->duration(), 0.25);
    // Just before its 0.25 s end, the disappearance has shrunk the alert to 0.94.
    EXPECT_NEAR(scaleOf(shownAt(disappear, 0.25 - 1e-9)), 0.94, 1e-6);
}

TEST_F(VLAnimationTest, CurvedMoveLeavesAlongTheLongerAxis) {
    auto move = VLAnimation::positionAnimation({0, 0}, {101, 10}, 1);
    ASSERT_TRUE(move->path());
    // The move is mostly horizontal (101 against 10), so the first control point runs along x by
    // half of 101, rounded to 51.
    EXPECT_EQ(move->path()->segments[0].control1, (Point{51, 0}));
    EXPECT_EQ(move->fillMode(), kit::FillMode::Forwards);
    // With FillMode::Forwards, the target is still shown one second after the move ends.
    EXPECT_EQ(shownAt(move, 2).position, (Point{101, 10}));
    auto tall = VLAnimation::positionAnimation({0, 0}, {3, -25}, 1);
    // Here y dominates: half of -25 is -12.5, which rounds to -13.
    EXPECT_EQ(tall->path()->segments[0].control1, (Point{0, -13}));
    auto halfway = shownAt(move, 0.5).position;
    // The expected values are the cubic Bezier at parameter 0.5, with weights 1/8, 3/8, 3/8 and
    // 1/8 and both control points at (51, 0). This gives x = 0.375·51·2 + 0.125·101 and y =
    // 0.125·10.
    EXPECT_NEAR(halfway.x, 3 * 0.125 * 51 * 2 + 0.125 * 101, 1e-6);
    EXPECT_NEAR(halfway.y, 0.125 * 10, 1e-6);
}

TEST_F(VLAnimationTest, ExtraCounterPopsAfterItsDelayAndHolds) {
    // Model opacity 0: before the begin time the counter must not be visible.
    model_opacity_ = 0;
    auto pop = VLAnimation::extraCounterBounceFromScaleToScaleWithDelay(0.6, 1.0, 0.3);
    // The delay is applied through beginTime rather than extra keyframes.
    EXPECT_DOUBLE_EQ(pop->beginTime(), kit::Clock::mediaTime() + 0.3);
    EXPECT_DOUBLE_EQ(shownAt(pop, 0.2).opacity, 0);
    EXPECT_NEAR(shownAt(pop, 0.3 + 0.0625).opacity, 0.5, 1e-9);
    // 0.125 s after it begins, the pop overshoots to 1.2 on its way from 0.6 to 1.0.
    EXPECT_NEAR(scaleOf(shownAt(pop, 0.3 + 0.125)), 1.2, 1e-9);
    auto after = shownAt(pop, 5);
    // Long after the pop, the counter holds opacity 1 and scale 1.
    EXPECT_DOUBLE_EQ(after.opacity, 1);
    EXPECT_NEAR(scaleOf(after), 1.0, 1e-9);
}

TEST_F(VLAnimationTest, ExtraCounterFlightMovesThenWaitsAtTheTarget) {
    auto flight = VLAnimation::hideExtraCounter(0.5, {0, 0}, {60, 80}, 0.2);
    // The duration is the 0.22 s move plus the 0.2 s wait at the target.
    EXPECT_NEAR(flight->duration(), 0.22 + 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(flight->beginTime(), kit::Clock::mediaTime() + 0.5);
    EXPECT_EQ(shownAt(flight, 0.4).position, (Point{10, 10})); // not begun: the model
    // At 0.61 s, halfway through the move, the shadow opacity is 0.8.
    EXPECT_NEAR(shownAt(flight, 0.5 + 0.11).shadowOpacity, 0.8, 1e-9);
    auto waiting = shownAt(flight, 0.5 + 0.3).position;
    EXPECT_NEAR(waiting.x, 60, 1e-9);
    EXPECT_NEAR(waiting.y, 80, 1e-9);
    EXPECT_NEAR(shownAt(flight, 3).position.x, 60, 1e-9); // held
}

TEST_F(VLAnimationTest, ScreenSlideBuildsWhatIsAskedFor) {
    struct Listener : kit::AnimationDelegate {
        void animationDidStop(const AnimationPtr&, bool) override {}
    };
    auto listener = std::make_shared<Listener>();
    AnimationPtr arriving, leaving;
    VLAnimation::forwardTransitionAnimation(
        375, 187.5, 0.4, listener, true, [&](AnimationPtr a) { arriving = a; },
        [&](AnimationPtr a) { leaving = a; });
    auto slide = std::dynamic_pointer_cast<KeyframeAnimation>(arriving);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->keyPath(), "position.x");
    // The arriving screen starts 375 points to the right (562.5), reaches the centre, overshoots
    // by 40 to 227.5 and settles back.
    EXPECT_EQ(numbers(*slide), (std::vector<double>{562.5, 187.5, 227.5, 187.5}));
    EXPECT_FALSE(slide->isRemovedOnCompletion());
    EXPECT_EQ(slide->delegate(), listener);
    EXPECT_NEAR(shownAt(slide, 0.3).position.x, 227.5, 1e-9);
    EXPECT_NEAR(shownAt(leaving, 0.2).opacity, 0.8, 1e-9);

    AnimationPtr only;
    arriving = nullptr;
    // A null arriving callback is simply not called; the leaving callback still receives its
    // animation.
    VLAnimation::forwardTransitionAnimation(667, 333.5, 0.4, {}, false, nullptr,
                                            [&](AnimationPtr a) { only = a; });
    EXPECT_EQ(arriving, nullptr);
    ASSERT_NE(only, nullptr);
}

} // namespace
} // namespace velmora
