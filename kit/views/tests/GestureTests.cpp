/*
 * Tests the gesture recognisers on area, a view that fills the window, using the ViewTest touch
 * helpers and a clock moved by advance(). watch<R> builds a recogniser whose action records each
 * state name, so tests compare short lists such as began, changed, ended. The cases pin the
 * thresholds: 10 points for tap and pan, 20 points from the screen edge, and half a second for a
 * long press. They also check the translation and velocity a pan reports, how recognisers share
 * touches with each other and with a scroll view, and the delegate hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/views/LongPressGestureRecognizer.h"
#include "kit/views/PanGestureRecognizer.h"
#include "kit/views/ScreenEdgePanGestureRecognizer.h"
#include "kit/views/ScrollView.h"
#include "kit/views/SecondaryClick.h"
#include "kit/views/TapGestureRecognizer.h"
#include "kit/views/tests/ViewTestSupport.h"

namespace kit {
namespace {

using testing::ViewTest;

const char* stateName(GestureState s) {
    switch (s) {
    case GestureState::Possible: return "possible";
    case GestureState::Began: return "began";
    case GestureState::Changed: return "changed";
    case GestureState::Ended: return "ended";
    case GestureState::Cancelled: return "cancelled";
    case GestureState::Failed: return "failed";
    }
    // Reached only for a value outside the listed states.
    return "?";
}

// The states a recogniser's actions saw, with "changed" runs folded into one entry.
template <typename R>
std::shared_ptr<R> watch(std::vector<std::string>& states) {
    auto recognizer = std::make_shared<R>();
    // states is captured by reference, so it must outlive every action call on this recogniser.
    recognizer->addAction([&states](GestureRecognizer& r) {
        const std::string name = stateName(r.state());
        // Folding looks only at the previous entry, so changed after began is kept but a second
        // changed in a row is not.
        if (name == "changed" && !states.empty() && states.back() == "changed") return;
        states.push_back(name);
    });
    return recognizer;
}

class GestureTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        area = addView({0, 0, 375, 667});
    }
    std::shared_ptr<View> area;
    std::vector<std::string> states;
};

TEST_F(GestureTest, TapIsRecognisedOnlyWhileTheFingerStaysNearItsStart) {
    struct Case {
        double distance;
        bool recognised;
    };
    auto tap = watch<TapGestureRecognizer>(states);
    area->addGestureRecognizer(tap);
    // Each case drags a straight line to the right in 0.1 s. Up to 10 points still counts as a
    // tap, while 11 or more does not.
    for (const Case& c : {Case{0, true}, Case{9, true}, Case{10, true}, Case{11, false}, Case{40, false}}) {
        SCOPED_TRACE(c.distance);
        states.clear();
        drag({100, 100}, {100 + c.distance, 100}, 0.1, 2);
        EXPECT_EQ(states, c.recognised ? std::vector<std::string>{"ended"} : std::vector<std::string>{});
        // After recognising or failing, the recogniser is back to Possible before the next touch.
        EXPECT_EQ(tap->state(), GestureState::Possible); // ready for the next touch
    }
    // Moving away and coming back is no tap either.
    states.clear();
    down({100, 100});
    move({130, 100});
    up({100, 100});
    // The 30-point excursion fails the tap even though the finger lifts at its start.
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, PanBeginsAfterTenPointsAndReportsTranslationAndSpeed) {
    auto pan = watch<PanGestureRecognizer>(states);
    area->addGestureRecognizer(pan);
    std::vector<Point> translations;
    pan->addAction([&](GestureRecognizer&) { translations.push_back(pan->translationInView(area.get())); });

    down({100, 100});
    advance(0.05);
    move({105, 100});
    // 5 points from the start is below the pan's threshold.
    EXPECT_EQ(pan->state(), GestureState::Possible);
    advance(0.05);
    move({112, 100});
    // 12 points passes the threshold, and the pan begins on that move.
    EXPECT_EQ(pan->state(), GestureState::Began);
    for (int i = 1; i <= 5; ++i) {
        advance(0.02);
        move({112.0 + 4 * i, 100.0 + i});
    }
    // 4 points every 20 ms across: 200 points per second.
    EXPECT_NEAR(pan->velocityInView(area.get()).x, 200, 1e-6);
    // Down the screen, 1 point every 20 ms gives 50 points per second.
    EXPECT_NEAR(pan->velocityInView(area.get()).y, 50, 1e-6);
    up({132, 105});
    EXPECT_EQ(states, (std::vector<std::string>{"began", "changed", "ended"}));
    // Translation counts from the touch-down point, not from where the threshold was passed, so
    // the first report is already (12, 0). The last, (32, 5), is the lift point minus (100, 100).
    EXPECT_EQ(translations.front(), Point(12, 0));
    EXPECT_EQ(translations.back(), Point(32, 5));
}

TEST_F(GestureTest, PanVelocityFallsToNothingWhenTheFingerRestsBeforeLifting) {
    auto pan = watch<PanGestureRecognizer>(states);
    area->addGestureRecognizer(pan);
    // A sentinel that only the action at Ended overwrites.
    Point velocityAtEnd{-1, -1};
    pan->addAction([&](GestureRecognizer& r) {
        if (r.state() == GestureState::Ended) velocityAtEnd = pan->velocityInView(nullptr);
    });
    // 100 points in 0.2 s gives 500 points per second at the moment of lifting.
    drag({100, 100}, {200, 100}, 0.2, 10);
    EXPECT_NEAR(velocityAtEnd.x, 500, 1e-6);

    down({100, 100});
    for (int i = 1; i <= 10; ++i) {
        advance(0.02);
        move({100.0 + 10 * i, 100});
    }
    // The same 100 points are covered in 0.2 s, then the finger rests 0.3 s before lifting, and
    // the velocity at the end is zero.
    advance(0.3);
    up({200, 100});
    EXPECT_EQ(velocityAtEnd, Point(0, 0));
}

TEST_F(GestureTest, EdgePanStartsOnlyAtItsEdgeAndAcrossTheScreen) {
    struct Case {
        const char* name;
        Point from, to;
        bool begins;
    };
    auto edge = watch<ScreenEdgePanGestureRecognizer>(states);
    edge->setEdge(RectEdge::Left);
    area->addGestureRecognizer(edge);
    // The start must lie within 20 points of the left edge, and the drag must run mostly away from
    // it. A drag of 10 across and 100 down fails, as does one moving towards x 0.
    const Case cases[] = {
        {"from the edge", {5, 300}, {150, 310}, true},
        {"from 20 points in", {20, 300}, {150, 300}, true},
        {"from 21 points in", {21, 300}, {150, 300}, false},
        {"along the edge", {5, 300}, {15, 400}, false},
        {"towards the edge", {15, 300}, {0, 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        states.clear();
        drag(c.from, c.to);
        EXPECT_EQ(!states.empty() && states.front() == "began", c.begins);
    }
}

TEST_F(GestureTest, EdgePanSpeedAndProgressAtRelease) {
    auto edge = watch<ScreenEdgePanGestureRecognizer>(states);
    area->addGestureRecognizer(edge);
    double progress = 0;
    double speed = 0;
    edge->addAction([&](GestureRecognizer& r) {
        // progress is the share of the area's width crossed, and each action call overwrites it,
        // so the value left is the last one: 112.5 / 375 = 0.3.
        progress = edge->translationInView(area.get()).x / area->bounds().width();
        if (r.state() == GestureState::Ended) speed = edge->velocityInView(area.get()).x;
    });
    // 112.5 points (30 % of the width) in 0.75 s: 150 points per second.
    drag({0, 300}, {112.5, 300}, 0.75, 15);
    EXPECT_EQ(states.back(), "ended");
    EXPECT_NEAR(progress, 0.3, 1e-9);
    EXPECT_NEAR(speed, 150, 1e-6);
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondAndEndsWhenLifted) {
    auto press = watch<LongPressGestureRecognizer>(states);
    area->addGestureRecognizer(press);
    down({100, 100});
    // 0.49 s is still short of the delay. The next 0.02 s crosses it, and the gesture begins with
    // no touch event at all.
    advance(0.49);
    EXPECT_TRUE(states.empty());
    advance(0.02);
    EXPECT_EQ(states, std::vector<std::string>{"began"});
    move({160, 100}); // once begun, the finger may wander
    up({160, 100});
    // The move after beginning shows up as changed.
    EXPECT_EQ(states, (std::vector<std::string>{"began", "changed", "ended"}));

    // Lifted early, or moved away before the time is up: nothing.
    states.clear();
    // The tap lifts before the delay, and the advance after it shows no late begin.
    tap({100, 100});
    advance(1);
    down({100, 100});
    advance(0.2);
    // A 15-point move at 0.2 s loses the long press, so the delay passing later begins nothing.
    move({100, 115});
    advance(1);
    up({100, 115});
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, ARightClickIsALongPressAtOnceThatEndsWithTheRelease) {
    auto press = watch<LongPressGestureRecognizer>(states);
    area->addGestureRecognizer(press);
    // The secondary click starts touch 1, which the long press treats as begun at once, and the
    // ordinary lift of that touch ends it.
    SecondaryClick::begin(*window, 1, {100, 100}, now());
    EXPECT_EQ(states, std::vector<std::string>{"began"});
    up({100, 100});
    EXPECT_EQ(states, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, TheEdgeSwipeBeginsOverAListThatScrollsOnlyUpAndDown) {
    auto edge = watch<ScreenEdgePanGestureRecognizer>(states);
    edge->setEdge(RectEdge::Left);
    area->addGestureRecognizer(edge);
    // The scroll view fills area and sits above it, so touches hit it first. Its content is as
    // wide as itself and 2000 tall, so it scrolls only vertically.
    auto list = addView<ScrollView>({0, 0, 375, 667}, area.get());
    list->setContentSize({375, 2000});
    drag({5, 300}, {150, 310});
    ASSERT_FALSE(states.empty()) << "across the list: the swipe's";
    EXPECT_EQ(states.front(), "began");
    // The sideways swipe from the edge leaves the list unscrolled.
    EXPECT_EQ(list->contentOffset(), Point{});
    states.clear();
    drag({5, 400}, {15, 200});
    EXPECT_TRUE(states.empty()) << "up the list: the list's";
    // A mostly vertical drag from near the edge goes to the list, which scrolls by more than 100.
    EXPECT_GT(list->contentOffset().y, 100);
}

// Sees every touch and never decides, like the board's tile recogniser.
class TouchRecorder : public GestureRecognizer {
public:
    void touchesBegan(const TouchSet& t, const Event&) override { log.push_back("began " + where(t)); }
    void touchesMoved(const TouchSet& t, const Event&) override { log.push_back("moved " + where(t)); }
    void touchesEnded(const TouchSet& t, const Event&) override { log.push_back("ended " + where(t)); }
    void touchesCancelled(const TouchSet&, const Event&) override { log.push_back("cancelled"); }
    std::string where(const TouchSet& t) const {
        // Reads the first touch of the set in the recogniser's view, so the set must not be empty.
        const Point p = t.front()->locationInView(view());
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
    std::vector<std::string> log;
};

TEST_F(GestureTest, ACustomRecogniserWatchesTouchesInItsViewsCoordinates) {
    // tile sits at (50, 50) in area, which starts at the window's origin. The window point (60,
    // 70) therefore reads as 10,20, and (200, 70) reads as 150,20.
    auto tile = addView({50, 50, 60, 60}, area.get());
    auto recorder = std::make_shared<TouchRecorder>();
    tile->addGestureRecognizer(recorder);
    down({60, 70});
    move({200, 70}); // outside the tile: still its touch
    up({200, 70});
    // A second touch starts on the tile and is then cancelled along with all touches, giving began
    // then cancelled.
    window->touchDispatcher().touchBegan(2, {60, 70}, now());
    window->touchDispatcher().cancelAllTouches(now());
    tap({300, 300}); // elsewhere
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"began 10,20", "moved 150,20", "ended 150,20", "began 10,20", "cancelled"}));
    // The recorder never sets a state of its own, so it stays Possible.
    EXPECT_EQ(recorder->state(), GestureState::Possible);
}

class Gatekeeper : public GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return allowBegin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) override {
        // Touches at x 200 or more in the window are never delivered to the recogniser.
        return touch.locationInWindow().x < 200;
    }
    bool allowBegin = true;
};

TEST_F(GestureTest, DelegateDecidesWhichTouchesAreSeenAndWhetherTheGestureBegins) {
    auto recognizer = watch<TapGestureRecognizer>(states);
    auto gate = std::make_shared<Gatekeeper>();
    recognizer->setDelegate(gate);
    area->addGestureRecognizer(recognizer);

    tap({100, 100});
    tap({300, 100}); // kept away from the recogniser
    EXPECT_EQ(states, std::vector<std::string>{"ended"});
    gate->allowBegin = false;
    // With begin refused, the finished tap sends no action and the recogniser returns to Possible.
    tap({100, 100});
    EXPECT_EQ(states, std::vector<std::string>{"ended"});
    EXPECT_EQ(recognizer->state(), GestureState::Possible);
}

TEST_F(GestureTest, TheFirstRecogniserToBeginStopsTheOthers) {
    std::vector<std::string> panStates;
    auto press = watch<LongPressGestureRecognizer>(states);
    auto pan = watch<PanGestureRecognizer>(panStates);
    area->addGestureRecognizer(press);
    area->addGestureRecognizer(pan);
    // The drag moves before the half-second delay, so the pan takes the gesture and the long press
    // never begins.
    drag({100, 100}, {200, 100});
    EXPECT_EQ(panStates, (std::vector<std::string>{"began", "changed", "ended"}));
    EXPECT_TRUE(states.empty());

    // After a long press has begun, moving no longer starts the pan.
    panStates.clear();
    down({100, 100});
    advance(0.6);
    // Once the long press has begun, this 100-point move only changes it and starts no pan.
    move({200, 100});
    up({200, 100});
    EXPECT_EQ(states, (std::vector<std::string>{"began", "changed", "ended"}));
    EXPECT_TRUE(panStates.empty());
}

TEST_F(GestureTest, DisablingARecogniserCancelsItsGesture) {
    auto pan = watch<PanGestureRecognizer>(states);
    area->addGestureRecognizer(pan);
    down({100, 100});
    move({150, 100});
    // Disabling mid-gesture sends cancelled, and the later move and lift reach nothing.
    pan->setEnabled(false);
    move({160, 100});
    up({160, 100});
    EXPECT_EQ(states, (std::vector<std::string>{"began", "cancelled"}));
    states.clear();
    drag({100, 100}, {200, 100});
    // The recogniser stays disabled, so the next drag is ignored as well.
    EXPECT_TRUE(states.empty());
}

} // namespace
} // namespace kit
