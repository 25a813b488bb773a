/*
 * Drives a scroll view with simulated touches, wheel turns and direct offset changes, then checks
 * the content offset, the drag and glide state, and the controls inside its content. The fixture
 * puts a 375 x 400 scroll view at window y 100 over content 1000 points tall, so the vertical
 * offset ranges from 0 to 1000 - 400 = 600. Touch points are in window coordinates, so content y
 * equals window y - 100 + offset. settle runs the run loop until idle, so glides and spring-backs
 * finish before the offset is read.
 */
#include "kit/views/ScrollView.h"
#include "kit/views/tests/ViewTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit {
namespace {

using testing::ViewTest;
using Log = std::vector<std::string>;

// Records the vertical offset, in order, each time the delegate hears of a scroll.
class OffsetRecorder : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& view) override { offsets.push_back(view.contentOffset().y); }
    std::vector<double> offsets;
};

// A 375 x 400 scroll view at y 100 over content 1000 points tall.
class ScrollViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        scroll = addView<ScrollView>({0, 100, 375, 400});
        scroll->setContentSize({375, 1000});
    }
    void settle() { RunLoop::sharedInstance().runUntilIdle(30); }
    double offsetY() const { return scroll->contentOffset().y; }

    std::shared_ptr<ScrollView> scroll;
};

TEST_F(ScrollViewTest, ContentFollowsTheFingerAndStopsAtTheEndWithoutBounce) {
    scroll->setBounces(false);
    // Twenty slow 10-point steps move the finger from 450 up to 250, 200 points in all. The
    // content follows one for one to offset 200, and the slow pace leaves no speed for a glide at
    // release.
    down({180, 450});
    for (int y = 440; y >= 250; y -= 10) {
        advance(0.2);
        move({180, double(y)});
    }
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_DOUBLE_EQ(offsetY(), 200);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0) << "content as wide as the view never moves sideways";
    up({180, 250});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating()) << "a slow release does not glide";

    // Two 480-point drags would carry the offset to 200 + 960 = 1160, but with bounce off it stops
    // at the 600 maximum.
    drag({180, 480}, {180, 0}, 0.5, 10);
    drag({180, 480}, {180, 0}, 0.5, 10);
    settle();
    EXPECT_DOUBLE_EQ(offsetY(), 600);
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 600}));
}

TEST_F(ScrollViewTest, AFlickGlidesOnSlowsDownAndStopsWithinTheContent) {
    // A quick 100-point upward flick leaves speed at release, so the content glides on.
    drag({180, 450}, {180, 350}, 0.1, 5);
    const double released = offsetY();
    EXPECT_TRUE(scroll->isDecelerating());
    advance(0.2);
    const double early = offsetY();
    advance(0.2);
    const double later = offsetY();
    EXPECT_GT(early, released);
    EXPECT_GT(later - early, 0);
    EXPECT_LT(later - early, early - released) << "the glide slows down";
    settle();
    EXPECT_FALSE(scroll->isDecelerating());
    const double rest = offsetY();
    EXPECT_GE(rest, 0);
    EXPECT_LE(rest, 600);
    advance(1);
    // Once the content is at rest, further time does not move it.
    EXPECT_DOUBLE_EQ(offsetY(), rest);
}

TEST_F(ScrollViewTest, AFlickPastTheEndComesBackToTheEdge) {
    // From 550, a fast 300-point flick carries past the 600 end. With bounce on, the content comes
    // back to rest on the edge.
    scroll->setContentOffset({0, 550});
    drag({180, 450}, {180, 150}, 0.1, 5);
    settle();
    EXPECT_DOUBLE_EQ(offsetY(), 600);
    EXPECT_FALSE(scroll->isDecelerating());

    scroll->setBounces(false);
    // With bounce off, a 300-point downward flick from 50 stops at the top, 0.
    scroll->setContentOffset({0, 50});
    drag({180, 150}, {180, 450}, 0.1, 5);
    settle();
    EXPECT_DOUBLE_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, PullingPastTheTopResistsAndSpringsBack) {
    // The finger moves down 200 points from near the top. The offset goes negative, but by less
    // than 200.
    down({180, 150});
    for (int i = 1; i <= 10; ++i) {
        advance(0.05);
        move({180, 150 + 20.0 * i});
    }
    EXPECT_LT(offsetY(), 0);
    EXPECT_GT(offsetY(), -200) << "an overscroll moves less than the finger";
    // The finger is held still for 0.2 seconds before lifting, yet the release still springs back,
    // and the scroll view reports the spring-back as decelerating.
    advance(0.2);
    up({180, 350});
    EXPECT_TRUE(scroll->isDecelerating());
    settle();
    EXPECT_DOUBLE_EQ(offsetY(), 0);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, ContentCaughtWhileSpringingBackStaysUnderTheFinger) {
    // Pulls the content down past the top in ten steps, waits 0.2 seconds and lifts, which starts
    // a spring-back.
    const auto pullDown = [&](double from, double to) {
        down({180, from});
        for (int i = 1; i <= 10; ++i) {
            advance(0.05);
            move({180, from + (to - from) * i / 10});
        }
        advance(0.2);
        up({180, to});
    };
    pullDown(150, 350);
    // 0.05 seconds into the spring-back the offset is still below zero. The ASSERT stops the test
    // if the spring-back has already ended, since the checks that follow depend on catching it.
    advance(0.05);
    const double caught = offsetY();
    ASSERT_LT(caught, -1);
    down({180, 200});
    EXPECT_DOUBLE_EQ(offsetY(), caught) << "catching it does not move it";
    // Three 5-point steps pull the finger 15 points further, but with resistance the offset drops
    // by less than 15.
    for (int i = 1; i <= 3; ++i) {
        advance(0.05);
        move({180, 200 + 5.0 * i});
    }
    EXPECT_LT(offsetY(), caught) << "pulling further stretches it on from where it was";
    EXPECT_GT(offsetY(), caught - 15);
    up({180, 215});
    settle();
    EXPECT_DOUBLE_EQ(offsetY(), 0);

    pullDown(150, 350);
    advance(0.05);
    tap({180, 200});
    EXPECT_TRUE(scroll->isDecelerating()) << "a tap that catches it lets it spring back";
    settle();
    EXPECT_DOUBLE_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, ShortContentBouncesOnlyWhenAskedTo) {
    // Content 300 tall in a 400-point view gives a maximum offset of 0, so by default drags in
    // either direction leave the offset at 0.
    scroll->setContentSize({375, 300});
    drag({180, 150}, {180, 350}, 0.5, 10);
    EXPECT_DOUBLE_EQ(offsetY(), 0);
    drag({180, 350}, {180, 150}, 0.5, 10);
    EXPECT_DOUBLE_EQ(offsetY(), 0);

    // alwaysBounceVertical lets the short content stretch past the top and then spring back.
    scroll->setAlwaysBounceVertical(true);
    down({180, 150});
    advance(0.1);
    move({180, 250});
    EXPECT_LT(offsetY(), 0);
    up({180, 250});
    settle();
    EXPECT_DOUBLE_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, AnimatedScrollToTopEasesThereFrameByFrame) {
    auto recorder = std::make_shared<OffsetRecorder>();
    scroll->setDelegate(recorder);
    scroll->setContentOffset({0, 500});
    // Drops the callback from the jump to 500, so only the animated run is recorded.
    recorder->offsets.clear();

    scroll->setContentOffset({0, 0}, true);
    EXPECT_DOUBLE_EQ(offsetY(), 500) << "nothing moves before the first frame";
    advance(0.1);
    EXPECT_GT(offsetY(), 0);
    EXPECT_LT(offsetY(), 500);
    // An animated scroll is not reported as decelerating.
    EXPECT_FALSE(scroll->isDecelerating());
    // Advancing by the full animation duration on top of the first 0.1 seconds reaches the end.
    advance(ScrollView::kScrollAnimationDuration);
    EXPECT_DOUBLE_EQ(offsetY(), 0);
    EXPECT_GT(recorder->offsets.size(), 3u);
    // Read backwards the offsets must be ascending, so read forwards they never increase: the
    // content only moves toward the top.
    EXPECT_TRUE(std::is_sorted(recorder->offsets.rbegin(), recorder->offsets.rend()));
    EXPECT_DOUBLE_EQ(recorder->offsets.back(), 0);
}

TEST_F(ScrollViewTest, ShrinkingContentPullsAnOffsetPastTheEndBack) {
    scroll->setContentOffset({0, 600});
    // Content 700 tall allows at most 700 - 400 = 300, so the 600 offset is pulled back to 300.
    // Content 100 tall gives a negative maximum, which is clamped to 0.
    scroll->setContentSize({375, 700});
    EXPECT_DOUBLE_EQ(offsetY(), 300);
    scroll->setContentSize({375, 100});
    EXPECT_DOUBLE_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, ContentIsDrawnAndTouchedWhereItShows) {
    // The button lies at content y 500 to 560, below the first screenful.
    auto button = addView<Control>({0, 500, 375, 60}, scroll.get());
    Log log;
    testing::recordEvents(*button, log);
    scroll->setContentOffset({0, 450});
    // Content y 500 shows at window y 100 + 500 - 450 = 150.
    EXPECT_EQ(button->convertPointTo({0, 0}, nullptr), (Point{0, 150}));
    // Window y 170 is 20 points into the button, which shows at window y 150 to 210.
    tap({180, 170});
    EXPECT_EQ(log, (Log{"down", "up-inside"}));
}

TEST_F(ScrollViewTest, ADragThatStartsOnAControlScrollsAndCancelsTheControl) {
    // At offset 0 the button shows at window y 400 to 460, so the drag starts on it at 430.
    auto button = addView<Control>({0, 300, 375, 60}, scroll.get());
    Log log;
    testing::recordEvents(*button, log);
    drag({180, 430}, {180, 330}, 0.5, 10);
    // A 100-point drag scrolls by 100. The control gets touched down, then cancelled once the drag
    // takes over, and ends unhighlighted.
    EXPECT_DOUBLE_EQ(offsetY(), 100);
    EXPECT_EQ(log, (Log{"down", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ScrollViewTest, ATouchDuringAGlideOnlyStopsIt) {
    // The button covers all the content, so every tap lands on it.
    auto button = addView<Control>({0, 0, 375, 1000}, scroll.get());
    Log log;
    testing::recordEvents(*button, log);
    drag({180, 450}, {180, 350}, 0.1, 5);
    log.clear();
    advance(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    // The first tap only stops the glide: the button gets no events and the offset stays where it
    // stopped.
    tap({180, 300});
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_TRUE(log.empty());
    const double stopped = offsetY();
    advance(1);
    EXPECT_DOUBLE_EQ(offsetY(), stopped);
    // Once the content is still, a tap reaches the button as usual.
    tap({180, 300});
    EXPECT_EQ(log, (Log{"down", "up-inside"}));
}

TEST_F(ScrollViewTest, TheWheelMovesTheInnermostListThatCanMoveThatWay) {
    // The inner list sits at content y 100 to 200, which is window y 200 to 300 at offset 0. Its
    // content is 150 tall, so it scrolls at most 50, and window y 250 lies over it.
    auto inner = addView<ScrollView>({0, 100, 375, 100}, scroll.get());
    inner->setContentSize({375, 150});
    EXPECT_TRUE(window->scrollWheel({180, 250}, {0, 40}));
    EXPECT_DOUBLE_EQ(inner->contentOffset().y, 40);
    EXPECT_DOUBLE_EQ(offsetY(), 0);
    window->scrollWheel({180, 250}, {0, 40});
    EXPECT_DOUBLE_EQ(inner->contentOffset().y, 50) << "stops at the end of the content";
    window->scrollWheel({180, 250}, {0, -400});
    EXPECT_DOUBLE_EQ(inner->contentOffset().y, 0);

    // With content no taller than itself the inner list cannot move, so the turn goes to the outer
    // list.
    inner->setContentSize({375, 100});
    window->scrollWheel({180, 250}, {0, 40});
    EXPECT_DOUBLE_EQ(offsetY(), 40) << "a list with nothing to scroll passes the turn on";
    // Window y 450 misses the inner list, now at window y 160 to 260 after the outer list moved
    // 40. The outer list clamps 40 + 1000 at 600.
    window->scrollWheel({180, 450}, {0, 1000});
    EXPECT_DOUBLE_EQ(offsetY(), 600);
    // Window y 50 is above the scroll view, which starts at window y 100.
    EXPECT_FALSE(window->scrollWheel({180, 50}, {0, 40})) << "no list there";
    EXPECT_FALSE(window->scrollWheel({180, 450}, {40, 0})) << "nothing to scroll sideways";
}

TEST_F(ScrollViewTest, TheIndicatorShowsOnlyWhileTheContentMoves) {
    auto visibleIndicators = [&] {
        // Indicators are counted as subviews that are visible and take no touches.
        int n = 0;
        for (const auto& v : scroll->subviews())
            if (!v->isHidden() && !v->isUserInteractionEnabled()) ++n;
        return n;
    };
    EXPECT_EQ(visibleIndicators(), 0);
    down({180, 450});
    advance(0.1);
    move({180, 400});
    EXPECT_EQ(visibleIndicators(), 1);
    up({180, 400});
    // Once the drag has settled, the indicator is hidden again.
    settle();
    EXPECT_EQ(visibleIndicators(), 0);

    scroll->setShowsVerticalScrollIndicator(false);
    down({180, 450});
    advance(0.1);
    move({180, 400});
    EXPECT_EQ(visibleIndicators(), 0);
    up({180, 400});
}

} // namespace
} // namespace kit
