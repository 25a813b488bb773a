#pragma once

#include "kit/graphics/Point.h"

namespace kit {

class Window;

/// The mouse's right button: a touch whose long press begins at once, for the views that answer a
/// long press. The touch ends as any other, with `TouchDispatcher::touchEnded`.
class SecondaryClick {
public:
    static void begin(Window& window, int touchId, Point location, double timestamp);
};

} // namespace kit
