/*
 * Turns one finger's touch sequence into calls on the tile delegate. Began records the start point
 * in window coordinates and resets the tap and cancel flags. Each move measures the straight
 * distance from that point. The sequence stays a tap until the finger is 20 points away. Between
 * 20 points and the drag limit, every move reports its offset. Past the limit a single cancel is
 * sent, and moves that come back inside the limit report nothing more. Ended reports a tap, a drag
 * release, or nothing if the drag was given up.
 */
#include "game_screen/board/VLTileGestureRecognizer.h"

#include "ui/style/ScreenTraits.h"

#include <cmath>

namespace velmora {

double VLTileGestureRecognizer::dragLimit() {
    return ScreenTraits::isTablet() ? 200 : 160;
}

kit::Point VLTileGestureRecognizer::locationOf(const kit::TouchSet& touches) {
    return touches.empty() ? kit::Point{} : touches.front()->locationInView(nullptr);
}

void VLTileGestureRecognizer::touchesBegan(const kit::TouchSet& touches, const kit::Event&) {
    // A second finger on the same tile is no new sequence.
    if (tracking_) return;
    tracking_ = true;
    startingPoint_ = locationOf(touches);
    if (auto delegate = tileDelegate()) delegate->gestureBegan();
    tapping_ = true;
    canceledPan_ = false;
}

void VLTileGestureRecognizer::touchesMoved(const kit::TouchSet& touches, const kit::Event&) {
    if (!tracking_) return;
    const kit::Point offset = locationOf(touches) - startingPoint_;
    const float dx = static_cast<float>(offset.x);
    const float dy = static_cast<float>(offset.y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A distance of exactly 20 points already counts as a drag.
    if (distance < kDragThreshold) return;
    tapping_ = false;
    auto delegate = tileDelegate();
    if (distance <= dragLimit()) {
        if (!canceledPan_ && delegate) delegate->gesturePannedWithOffset(offset);
    } else if (!canceledPan_) {
        canceledPan_ = true;
        if (delegate) delegate->gestureCanceledPan();
    }
}

void VLTileGestureRecognizer::touchesEnded(const kit::TouchSet&, const kit::Event&) {
    if (!tracking_) return;
    tracking_ = false;
    auto delegate = tileDelegate();
    if (!delegate) return;
    // A sequence whose drag was given up ends silently, because its cancel was already sent when
    // it passed the limit.
    if (tapping_) {
        delegate->gestureReleasedTap();
    } else if (!canceledPan_) {
        delegate->gestureReleasedPan();
    }
}

void VLTileGestureRecognizer::touchesCancelled(const kit::TouchSet&, const kit::Event&) {
    if (!tracking_) return;
    tracking_ = false;
    if (canceledPan_) return;
    canceledPan_ = true;
    if (auto delegate = tileDelegate()) delegate->gestureCanceledPan();
}

} // namespace velmora
