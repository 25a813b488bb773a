/*
 * Tests for layer animations. They check how presentation values follow an animation and then
 * return to the model value, and the order in which completions arrive when animations finish, are
 * cut or are replaced. They also cover held and delayed animations, implicit animations shaped by
 * transactions and delegates, which animations keep the run loop awake, and layer time set by
 * speed, offset and begin time. Every test runs on the shared run loop's virtual clock, so time
 * moves only through advance.
 */
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/AnimationGroup.h"
#include "kit/layers/AnimationScheduler.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/Layer.h"
#include "kit/layers/Transaction.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kit {
namespace {

class LayerAnimations : public testing::Test {
protected:
    // SetUp and TearDown act on the shared run loop, so one test's clock setting does not carry
    // into the next test.
    void SetUp() override { RunLoop::sharedInstance().useVirtualClock(100); }
    void TearDown() override { RunLoop::sharedInstance().useVirtualClock(0); }

    // advance(0) runs one pass without moving time. The tests use it to deliver deferred
    // completions and to end settings that last until the end of a pass.
    static void advance(double s) { RunLoop::sharedInstance().advance(s); }

    // A layer in a tree that has been shown, so that it animates implicitly.
    LayerPtr liveLayer() {
        auto layer = Layer::make();
        root_->addSublayer(layer);
        // The pass makes the layer count as already shown. A layer changed in the same pass in
        // which it was added gets no implicit animation.
        advance(0);
        return layer;
    }

    std::shared_ptr<BasicAnimation> fade(double duration, std::string name) {
        auto a = BasicAnimation::make("opacity", 0.0, 1.0, duration);
        // The log records "name:done" when an animation runs to its end and "name:cut" when it is
        // removed, replaced or dropped with its layer. Several tests assert this order.
        a->setCompletion(
            [this, name](bool finished) { log_.push_back(name + (finished ? ":done" : ":cut")); });
        return a;
    }

    LayerPtr root_ = Layer::make();
    std::vector<std::string> log_;
};

// A 1 s fade from 0 to 1 shows 0.25 after 0.25 s, while the model opacity stays 0.5. Once the fade
// ends unheld, it is removed and the presentation shows the model's 0.5 again.
TEST_F(LayerAnimations, PresentationFollowsTheAnimationAndReturnsToTheModel) {
    auto layer = Layer::make();
    layer->setOpacity(0.5);
    layer->addAnimation(BasicAnimation::make("opacity", 0.0, 1.0, 1.0), "fade");
    EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0.0);
    advance(0.25);
    EXPECT_NEAR(layer->presentation().opacity, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.5);
    advance(0.75);
    EXPECT_EQ(layer->animationForKey("fade"), nullptr);
    EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0.5);
}

// Held past its 0.1 s end, the fade keeps showing its end value 1.0. Removing it later adds no
// second entry, so the log holds a single "held:done".
TEST_F(LayerAnimations, HeldAnimationStaysAfterItsEndAndFinishesOnce) {
    auto layer = Layer::make();
    auto a = fade(0.1, "held");
    a->hold();
    layer->addAnimation(a, "pressed");
    advance(0.2);
    EXPECT_EQ(layer->animationForKey("pressed"), a);
    EXPECT_DOUBLE_EQ(layer->presentation().opacity, 1.0);
    layer->removeAnimationForKey("pressed");
    advance(0);
    EXPECT_EQ(log_, (std::vector<std::string>{"held:done"}));
}

// Trace: b replaces a, giving "a:cut". The first removal of "gone" gives "d:cut" and the second
// gives nothing. After 1 s, c (0.2 s) ends before b (0.3 s). removeAllAnimations then finds
// nothing left to report.
TEST_F(LayerAnimations, CompletionComesExactlyOnceWhetherFinishedRemovedOrReplaced) {
    auto layer = Layer::make();
    layer->addAnimation(fade(0.3, "a"), "k");
    layer->addAnimation(fade(0.3, "b"), "k"); // replaces a
    layer->addAnimation(fade(0.2, "c"));
    layer->addAnimation(fade(0.5, "d"), "gone");
    layer->removeAnimationForKey("gone");
    layer->removeAnimationForKey("gone");
    advance(1);
    layer->removeAllAnimations();
    advance(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:cut", "d:cut", "c:done", "b:done"}));
}

// "first" and "second" end at the same time, so they report in the order they were added.
TEST_F(LayerAnimations, CompletionsFollowEndTimesThenOrderAdded) {
    auto layer = Layer::make();
    layer->addAnimation(fade(0.4, "late"));
    layer->addAnimation(fade(0.2, "first"));
    layer->addAnimation(fade(0.2, "second"));
    advance(0.2);
    EXPECT_EQ(log_, (std::vector<std::string>{"first:done", "second:done"}));
    advance(0.2);
    EXPECT_EQ(log_.back(), "late:done");
}

TEST_F(LayerAnimations, DestroyedLayerStopsItsAnimationsUnfinished) {
    auto layer = Layer::make();
    layer->addAnimation(fade(1, "a"));
    // Dropping the last reference to the layer ends its animation unfinished.
    layer.reset();
    advance(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:cut"}));
}

// A maximum repeat count with autoreverse makes the twinkle endless. It should still keep the loop
// busy only while the star is visible inside the tree set as the shown root.
TEST_F(LayerAnimations, OnlyAnimationsOnShowKeepTheLoopAwake) {
    // An endless twinkle deep in a screen: the loop idles whenever the screen is gone or hidden.
    auto& scheduler = AnimationScheduler::sharedInstance();
    auto screen = Layer::make();
    auto star = Layer::make();
    screen->addSublayer(star);
    root_->addSublayer(screen);
    auto twinkle = BasicAnimation::make("opacity", 1.0, 0.4, 0.25);
    twinkle->setAutoreverses(true);
    twinkle->setRepeatCount(std::numeric_limits<float>::max());
    star->addAnimation(twinkle);
    // Busy is asked at the current media time, so each check reflects the tree's state right now.
    const auto busy = [&] { return scheduler.anyAnimatingAt(Clock::mediaTime()); };
    scheduler.setShownRoot(nullptr);
    EXPECT_FALSE(busy()) << "no tree is on show";
    scheduler.setShownRoot(root_);
    EXPECT_TRUE(busy());
    const struct {
        const char* change;
        std::function<void()> make, undo;
    } offShow[] = {
        {"screen hidden", [&] { screen->setHidden(true); }, [&] { screen->setHidden(false); }},
        {"star hidden", [&] { star->setHidden(true); }, [&] { star->setHidden(false); }},
        {"screen removed", [&] { screen->removeFromSuperlayer(); }, [&] { root_->addSublayer(screen); }},
        {"another tree shown", [&] { scheduler.setShownRoot(Layer::make()); },
         [&] { scheduler.setShownRoot(root_); }},
    };
    // For each case, the twinkle is taken off show, the loop must be able to go idle, and then
    // undoing the change must make it busy again.
    for (const auto& c : offShow) {
        c.make();
        EXPECT_FALSE(busy()) << c.change;
        EXPECT_TRUE(RunLoop::sharedInstance().runUntilIdle(5)) << c.change;
        c.undo();
        EXPECT_TRUE(busy()) << c.change << ", undone: the twinkle goes on";
    }
    // The scheduler is shared, so root_ is taken off show before the next test.
    scheduler.setShownRoot(nullptr);
}

// The begin time is absolute media time, 1 s ahead. At +0.5 s the fade has not begun and the
// model's 1.0 shows. At +1.25 s it is 0.25 s into its 0.5 s run, giving 0.5.
TEST_F(LayerAnimations, BeginTimeInMediaTimeDelaysTheAnimation) {
    auto layer = Layer::make();
    auto a = fade(0.5, "delayed");
    a->setBeginTime(Clock::mediaTime() + 1);
    a->hold();
    layer->addAnimation(a);
    advance(0.5);
    EXPECT_DOUBLE_EQ(layer->presentation().opacity, 1.0); // model before it begins
    advance(0.75);
    EXPECT_NEAR(layer->presentation().opacity, 0.5, 1e-9);
    advance(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"delayed:done"}));
}

TEST_F(LayerAnimations, FromCurrentStartsWhereTheLayerIsDrawn) {
    auto layer = Layer::make();
    layer->setOpacity(0);
    layer->addAnimation(BasicAnimation::make("opacity", 0.0, 0.8, 1.0));
    advance(0.5);
    // With no from value, toOne starts at the drawn 0.4, halfway along 0 to 0.8. Half a second in,
    // it shows 0.4 + 0.5 × 0.6 = 0.7.
    auto toOne = BasicAnimation::make("opacity");
    toOne->setToValue(1.0);
    toOne->setDuration(1);
    layer->addAnimation(toOne);
    EXPECT_NEAR(layer->presentation().opacity, 0.4, 1e-9);
    advance(0.5);
    EXPECT_NEAR(layer->presentation().opacity, 0.7, 1e-9);
}

// The implicit fade is gone after 0.25 s. Its midpoint is only bounded, not checked exactly, since
// its timing curve is not asserted here.
TEST_F(LayerAnimations, ImplicitAnimationOnlyForLayersAlreadyShown) {
    auto fresh = Layer::make();
    root_->addSublayer(fresh);
    fresh->setOpacity(0); // same pass as being added: no animation
    EXPECT_FALSE(fresh->hasAnimations());

    auto layer = liveLayer();
    layer->setOpacity(0);
    ASSERT_NE(layer->animationForKey("opacity"), nullptr);
    advance(0.125);
    double midway = layer->presentation().opacity;
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    advance(0.125);
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0);
}

TEST_F(LayerAnimations, TransactionSettingsShapeImplicitAnimations) {
    auto layer = liveLayer();
    // Inside withoutActions, the position change applies with no animation.
    Transaction::withoutActions([&] { layer->setPosition({10, 10}); });
    EXPECT_FALSE(layer->hasAnimations());

    Transaction::begin();
    Transaction::setAnimationDuration(1);
    Transaction::setAnimationTimingFunction(TimingFunction::linear());
    // With a 1 s linear transaction, halfway from (10,10) to (20,30) is (15,20).
    layer->setPosition({20, 30});
    Transaction::commit();
    advance(0.5);
    EXPECT_NEAR(layer->presentation().position.x, 15, 1e-9);
    EXPECT_NEAR(layer->presentation().position.y, 20, 1e-9);

    // Settings made outside begin/commit last until the end of the pass.
    Transaction::setDisableActions(true);
    layer->setOpacity(0.5);
    EXPECT_EQ(layer->animationForKey("opacity"), nullptr);
    advance(0);
    layer->setOpacity(1);
    EXPECT_NE(layer->animationForKey("opacity"), nullptr);
}

// The completion waits for the longest animation in the transaction. At 0.3 s the implicit 0.25 s
// fade is over but the 0.5 s position.x animation is not.
TEST_F(LayerAnimations, TransactionCompletionWaitsForItsAnimations) {
    auto layer = liveLayer();
    bool done = false;
    Transaction::begin();
    Transaction::setCompletion([&] { done = true; });
    layer->setOpacity(0); // implicit, 0.25 s
    layer->addAnimation(BasicAnimation::make("position.x", 0.0, 5.0, 0.5));
    Transaction::commit();
    advance(0.3);
    EXPECT_FALSE(done);
    advance(0.2);
    EXPECT_TRUE(done);

    bool empty = false;
    Transaction::begin();
    Transaction::setCompletion([&] { empty = true; });
    // A completion for a transaction with no animations is not called inside commit; it comes on
    // the next pass.
    Transaction::commit();
    EXPECT_FALSE(empty);
    advance(0);
    EXPECT_TRUE(empty);
}

// The delegate is asked once per property change. LayerAction::none() suppresses the animation. An
// animation with only a key path takes its from and to values from the change.
class AnimatingDelegate : public LayerDelegate {
public:
    LayerAction actionForLayer(Layer&, std::string_view key) override {
        asked.emplace_back(key);
        if (!animate) return LayerAction::none();
        return LayerAction::animate(BasicAnimation::make(std::string(key)));
    }
    bool animate = false;
    std::vector<std::string> asked;
};

TEST_F(LayerAnimations, DelegateDecidesActionsOfItsLayer) {
    auto layer = liveLayer();
    auto delegate = std::make_shared<AnimatingDelegate>();
    layer->setDelegate(delegate);
    layer->setOpacity(0.2);
    EXPECT_FALSE(layer->hasAnimations());
    delegate->animate = true;
    layer->setOpacity(0.6);
    advance(0.125);
    // The animation runs from the shown 0.2 to 0.6. At 0.125 s of 0.25 s, linear gives 0.4.
    EXPECT_NEAR(layer->presentation().opacity, 0.4, 1e-9); // from the shown 0.2, linear
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"opacity", "opacity"}));
}

// Only hide has the delegate. When hide stops at 0.2 s, the delegate clears the layer, including
// the held "other" and hide itself, and no second callback follows.
TEST_F(LayerAnimations, DelegateCanRemoveAnimationsFromItsCompletion) {
    struct Stopper : AnimationDelegate {
        LayerPtr layer;
        int calls = 0;
        void animationDidStop(const AnimationPtr& a, bool) override {
            ++calls;
            if (layer->animationForKey("hide") == a) layer->removeAllAnimations();
        }
    };
    auto stopper = std::make_shared<Stopper>();
    stopper->layer = Layer::make();
    auto hide = BasicAnimation::make("position", Point{0, 0}, Point{10, 0}, 0.2);
    hide->hold();
    hide->setDelegate(stopper);
    auto other = BasicAnimation::make("opacity", 1.0, 0.0, 0.1);
    other->hold();
    stopper->layer->addAnimation(other, "other");
    stopper->layer->addAnimation(hide, "hide");
    advance(0.5);
    EXPECT_EQ(stopper->calls, 1);
    EXPECT_FALSE(stopper->layer->hasAnimations());
}

TEST_F(LayerAnimations, PausedLayerTimeIsScrubbedByItsOffsetAndResumes) {
    // The way an interactive transition drives an animation by a fraction.
    auto container = Layer::make();
    auto moving = Layer::make();
    container->addSublayer(moving);
    // Speed 0 freezes the container's local time. The fade stays at 0, does not count as animating
    // and reports nothing, however far the clock moves.
    container->setSpeed(0);
    moving->addAnimation(fade(1, "slide"));
    advance(5);
    EXPECT_DOUBLE_EQ(moving->presentation().opacity, 0);
    EXPECT_FALSE(moving->isAnimatingAt(Clock::mediaTime()));
    // The time offset scrubs the frozen local time to 0.3, which gives opacity 0.3.
    container->setTimeOffset(0.3);
    EXPECT_NEAR(moving->presentation().opacity, 0.3, 1e-9);
    EXPECT_TRUE(log_.empty());

    // Resume from where it was scrubbed to: local time continues from 0.3.
    double paused = container->timeOffset();
    container->setSpeed(1);
    container->setTimeOffset(0);
    // Setting the begin time 0.3 s in the past makes local time resume at 0.3. The remaining 0.7 s
    // must pass before "slide:done", so 0.69 s is not yet enough.
    container->setBeginTime(Clock::mediaTime() - paused);
    EXPECT_NEAR(moving->presentation().opacity, 0.3, 1e-9);
    advance(0.69);
    EXPECT_TRUE(log_.empty());
    advance(0.01);
    EXPECT_EQ(log_, (std::vector<std::string>{"slide:done"}));
}

TEST_F(LayerAnimations, SuperlayerSpeedScalesItsSublayersAnimations) {
    auto fast = Layer::make();
    auto child = Layer::make();
    fast->addSublayer(child);
    // Speed 2 doubles the child's local time. After 0.25 s the 1 s fade is at 0.5, and it finishes
    // after 0.5 s.
    fast->setSpeed(2);
    child->addAnimation(fade(1, "quick"));
    advance(0.25);
    EXPECT_NEAR(child->presentation().opacity, 0.5, 1e-9);
    advance(0.25);
    EXPECT_EQ(log_, (std::vector<std::string>{"quick:done"}));
}

} // namespace
} // namespace kit
