/*
 * Keeps a touch's current and previous window positions, converting either to a view's coordinates
 * on request.
 */
#include "kit/views/Touch.h"

#include "kit/views/View.h"
#include "kit/views/Window.h"

namespace kit {

Touch::Touch(Window* window, Point location, double timestamp)
    : window_(window), location_(location), previousLocation_(location), timestamp_(timestamp) {}

Point Touch::locationInView(const View* view) const {
    if (!view || !window_) return location_;
    return view->convertPointFrom(location_, window_);
}

Point Touch::previousLocationInView(const View* view) const {
    if (!view || !window_) return previousLocation_;
    return view->convertPointFrom(previousLocation_, window_);
}

void Touch::moveTo(Point location, double timestamp, TouchPhase phase) {
    // Example: a move from (5,5) to (8,9) leaves previous (5,5), a delta of (3,4).
    previousLocation_ = location_;
    location_ = location;
    timestamp_ = timestamp;
    phase_ = phase;
}

} // namespace kit
