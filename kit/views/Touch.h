#pragma once

#include <memory>
#include <vector>

#include "kit/graphics/Point.h"

namespace kit {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

/// One finger (or the mouse) on the window, from going down to lifting, with where it is now.
class Touch {
public:
    Touch(Window* window, Point location, double timestamp);

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    /// Taps in quick succession at about the same place; 1 for a single tap.
    int tapCount() const { return tapCount_; }
    Window* window() const { return window_; }
    /// The view the touch went down in; null when that view is gone or none took it.
    std::shared_ptr<View> view() const { return view_.lock(); }

    /// Where the touch is, in the coordinates of `view` (the window's when null).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return location_; }

    /// The recognisers watching this touch, nearest to the touched view first.
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

private:
    friend class TouchDispatcher;

    void moveTo(Point location, double timestamp, TouchPhase phase);

    Window* window_;
    std::weak_ptr<View> view_;
    Point location_;
    Point previousLocation_;
    double timestamp_;
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
    // False once a recogniser has taken the touch away from its view (the view saw it cancelled).
    bool deliveredToView_ = true;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
};

using TouchPtr = std::shared_ptr<Touch>;
using TouchSet = std::vector<TouchPtr>;

/// The touches that changed together at one moment, and all touches down at that moment.
class Event {
public:
    Event(double timestamp, TouchSet allTouches) : timestamp_(timestamp), allTouches_(std::move(allTouches)) {}

    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return allTouches_; }

private:
    double timestamp_;
    TouchSet allTouches_;
};

} // namespace kit
