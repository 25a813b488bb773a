/*
 * Tracks one touch from its window start point, fails the tap once it strays beyond
 * kAllowableMovement, and recognises it on lifting within that distance.
 */
#include "kit/views/TapGestureRecognizer.h"

namespace kit {

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    // More than one touch down in the event fails the tap at once.
    if (event.allTouches().size() > 1) {
        setState(GestureState::Failed);
        return;
    }
    start_ = touches.front()->locationInWindow();
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    if (touches.front()->locationInWindow().distanceTo(start_) > kAllowableMovement)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    const bool stayed = touches.front()->locationInWindow().distanceTo(start_) <= kAllowableMovement;
    setState(stayed ? GestureRecognized : GestureState::Failed);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(GestureState::Failed); }

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // Clears the start point for the next touch.
    start_ = {};
}

} // namespace kit
