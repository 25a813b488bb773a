/*
 * Times a long press with a run-loop timer keyed by this object and kPressTimer. touchesBegan
 * starts the timer and pressLasted moves the recogniser to began when it fires. stopWaiting
 * cancels the timer on every way out, including reset and destruction. Moving more than
 * kAllowableMovement before the timer fires fails the recogniser; after it has begun, each move
 * reports a change.
 */
#include "kit/views/LongPressGestureRecognizer.h"

#include "kit/foundation/RunLoop.h"

namespace kit {

namespace {
constexpr const char* kPressTimer = "LongPressGestureRecognizer.press";
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopWaiting(); }

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    // A second finger anywhere in the event ends the press: cancelled if it has already begun,
    // failed otherwise.
    if (event.allTouches().size() > 1) {
        stopWaiting();
        if (isActive()) setState(GestureState::Cancelled);
        else setState(GestureState::Failed);
        return;
    }
    start_ = touches.front()->locationInWindow();
    // The timer holds only a weak reference, so a recogniser destroyed before the timer fires is
    // not called.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    performAfter(this, kPressTimer, minimumPressDuration_, [weak] {
        if (auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock())) self->pressLasted();
    });
}

void LongPressGestureRecognizer::pressLasted() {
    // Checked again when the timer fires, because the touches may have gone or the state may have
    // moved in the meantime.
    if (state() == GestureState::Possible && numberOfTouches() > 0) setState(GestureState::Began);
}

void LongPressGestureRecognizer::recognizeNow() {
    if (state() != GestureState::Possible || numberOfTouches() == 0) return;
    stopWaiting();
    pressLasted();
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    if (isActive()) {
        setState(GestureState::Changed);
        return;
    }
    // Measured from the first touch's window location at touchesBegan; drift of up to 10 points is
    // allowed.
    if (touches.front()->locationInWindow().distanceTo(start_) > kAllowableMovement) {
        stopWaiting();
        setState(GestureState::Failed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    stopWaiting();
    setState(isActive() ? GestureState::Ended : GestureState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    stopWaiting();
    setState(isActive() ? GestureState::Cancelled : GestureState::Failed);
}

void LongPressGestureRecognizer::reset() {
    stopWaiting();
    GestureRecognizer::reset();
}

void LongPressGestureRecognizer::stopWaiting() { cancelPerforms(this, kPressTimer); }

} // namespace kit
