/*
 * Turns a secondary click into an ordinary touch and then makes each long-press recogniser on the
 * hit view and its ancestors recognise at once. layoutIfNeeded first makes the hit test see
 * current frames.
 */
#include "kit/views/SecondaryClick.h"

#include "kit/views/LongPressGestureRecognizer.h"
#include "kit/views/Window.h"

namespace kit {

void SecondaryClick::begin(Window& window, int touchId, Point location, double timestamp) {
    window.touchDispatcher().touchBegan(touchId, location, timestamp);
    window.layoutIfNeeded();
    for (View* v = window.hitTest(location, nullptr); v; v = v->superview())
        for (const auto& recognizer : v->gestureRecognizers())
            if (auto* press = dynamic_cast<LongPressGestureRecognizer*>(recognizer.get())) press->recognizeNow();
}

} // namespace kit
