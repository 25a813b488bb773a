#pragma once

#include <map>

#include "kit/views/Touch.h"

namespace kit {

class GestureRecognizer;
class Window;

/// Routes the window's touches: hit testing when a touch goes down, the recognisers of the touched
/// view and its ancestors first, then the view itself, until a recogniser takes the touch away.
class TouchDispatcher {
public:
    explicit TouchDispatcher(Window& window) : window_(window) {}

    // Touch input in window points; `id` tells fingers apart.
    void touchBegan(int id, Point location, double timestamp);
    void touchMoved(int id, Point location, double timestamp);
    void touchEnded(int id, Point location, double timestamp);
    void touchCancelled(int id, double timestamp);
    /// Cancels every touch that is down (the window lost the pointer or went away).
    void cancelAllTouches(double timestamp);
    bool hasTouches() const { return !touches_.empty(); }

    /// A recogniser began or recognised: its touches leave the view (when it cancels them) and
    /// recognisers that cannot recognise along with it stop.
    void recognizerDidStart(GestureRecognizer& recognizer);

private:
    Event eventAt(double timestamp) const;
    bool blockedByExclusiveTouch(const View* hit) const;
    void collectRecognizers(Touch& touch, View* hit);
    void deliver(const TouchPtr& touch, TouchPhase phase, const Event& event);
    void finish(const TouchPtr& touch);
    static bool recognizeTogether(GestureRecognizer& a, GestureRecognizer& b);

    Window& window_;
    std::map<int, TouchPtr> touches_;
    // For tap counts: where and when the last touch lifted.
    Point lastTapLocation_;
    double lastTapTime_ = -1;
    int lastTapCount_ = 0;
};

} // namespace kit
