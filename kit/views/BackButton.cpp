/*
 * Makes the Escape key press the button by sending touch-up-inside, but only while keyboard input
 * can reach it.
 */
#include "kit/views/BackButton.h"

#include "kit/views/KeyboardInput.h"

namespace kit {

bool BackButton::performEscape() {
    if (!KeyboardInput::isReachable(*this)) return false;
    sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

} // namespace kit
