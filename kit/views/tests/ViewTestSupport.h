/*
 * A shared gtest fixture for view tests. Each test gets the run loop on a virtual clock, the phone
 * profile in portrait and a fresh key window. Helpers push virtual time on and inject touches
 * stamped with that time, in window points. addView frames a view and adds it to a parent or the
 * window. TearDown cancels touches still down and drains the run loop before dropping the window.
 * recordEvents names a control's events into a log in the order they fire.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/Control.h"
#include "kit/views/Screen.h"
#include "kit/views/Window.h"

namespace kit::testing {

/// A phone-sized key window on the virtual clock, with touches injected in window points.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::sharedInstance().useVirtualClock();
        Screen::sharedInstance().setProfile(DeviceProfile::phone());
        Screen::sharedInstance().setOrientation(Orientation::Portrait);
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Cancels touches still down so no gesture carries into the next test, then runs pending
        // work before the window goes.
        window->touchDispatcher().cancelAllTouches(now());
        RunLoop::sharedInstance().runUntilIdle(10);
        window.reset();
    }

    static double now() { return Clock::mediaTime(); }
    static void advance(double seconds) { RunLoop::sharedInstance().advance(seconds); }

    void down(Point p, int id = 1) { window->touchDispatcher().touchBegan(id, p, now()); }
    void move(Point p, int id = 1) { window->touchDispatcher().touchMoved(id, p, now()); }
    void up(Point p, int id = 1) { window->touchDispatcher().touchEnded(id, p, now()); }
    // Down, 0.05 s of virtual time, then up at the same point.
    void tap(Point p) {
        down(p);
        advance(0.05);
        up(p);
    }
    /// Moves in equal steps over the duration and lifts at the end point.
    void drag(Point from, Point to, double duration = 0.3, int steps = 10) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            advance(duration / steps);
            // Step i puts the touch at from + (to - from) * i / steps. With 10 steps from (0, 0)
            // to (100, 0), each 0.03 s moves 10 points, and the last move lands on `to`.
            move(from + (to - from) * (static_cast<double>(i) / steps));
        }
        up(to);
    }

    template <typename T = View>
    std::shared_ptr<T> addView(const Rect& frame, View* parent = nullptr) {
        auto view = std::make_shared<T>();
        view->setFrame(frame);
        (parent ? parent : window.get())->addSubview(view);
        return view;
    }

    std::shared_ptr<Window> window;
};

/// Records a control's events by name, in order.
inline void recordEvents(Control& control, std::vector<std::string>& log) {
    const std::pair<uint32_t, const char*> names[] = {
        {ControlEventTouchDown, "down"},          {ControlEventTouchDragInside, "drag-inside"},
        {ControlEventTouchDragOutside, "drag-outside"}, {ControlEventTouchDragEnter, "enter"},
        {ControlEventTouchDragExit, "exit"},      {ControlEventTouchUpInside, "up-inside"},
        {ControlEventTouchUpOutside, "up-outside"}, {ControlEventTouchCancel, "cancel"},
        {ControlEventValueChanged, "value"},
    };
    for (auto [event, name] : names) {
        std::string n = name;
        // The name is copied into the action by value. The log is held by reference, so it must
        // outlive the control's actions.
        control.addAction(event, [&log, n](Control&) { log.push_back(n); });
    }

}

} // namespace kit::testing
