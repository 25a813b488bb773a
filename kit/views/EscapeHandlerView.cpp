#include "kit/views/EscapeHandlerView.h"

#include "kit/views/KeyboardInput.h"

namespace kit {

bool EscapeHandlerView::performEscape() {
    // A view under a popup, or on a screen sliding away, is no longer the one the player sees.
    if (!handler_ || !KeyboardInput::isReachable(*this)) return false;
    handler_();
    return true;
}

} // namespace kit
