/*
 * Narrows the pan to drags that go down within the edge margin of the chosen window edge and then
 * move away from it.
 */
#include "kit/views/ScreenEdgePanGestureRecognizer.h"

#include <cmath>

#include "kit/views/Window.h"

namespace kit {

void ScreenEdgePanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    PanGestureRecognizer::touchesBegan(touches, event);
    // The base class may already have failed a touch that came with a second finger.
    if (state() != GestureState::Possible) return;
    const Touch& touch = *touches.front();
    const Point p = touch.locationInWindow();
    const Rect bounds = touch.window() ? touch.window()->bounds() : Rect{};
    bool nearEdge = false;
    switch (edge_) {
    case RectEdge::Left: nearEdge = p.x - bounds.minX() <= kEdgeMargin; break;
    case RectEdge::Right: nearEdge = bounds.maxX() - p.x <= kEdgeMargin; break;
    case RectEdge::Top: nearEdge = p.y - bounds.minY() <= kEdgeMargin; break;
    case RectEdge::Bottom: nearEdge = bounds.maxY() - p.y <= kEdgeMargin; break;
    }
    if (!nearEdge) setState(GestureState::Failed);
}

GestureState ScreenEdgePanGestureRecognizer::decideToBegin(Point offset) {
    // Below the begin distance, the decision waits.
    if (std::hypot(offset.x, offset.y) < kBeginDistance) return GestureState::Possible;
    // Away from the edge, and more across the screen than along the edge.
    double away = 0, along = 0;
    switch (edge_) {
    case RectEdge::Left: away = offset.x; along = offset.y; break;
    case RectEdge::Right: away = -offset.x; along = offset.y; break;
    case RectEdge::Top: away = offset.y; along = offset.x; break;
    case RectEdge::Bottom: away = -offset.y; along = offset.x; break;
    }
    // For the left edge, an offset of (12, 5) begins, while (3, -10) fails because it runs more
    // along the edge than away from it.
    return away > std::abs(along) ? GestureState::Began : GestureState::Failed;
}

} // namespace kit
