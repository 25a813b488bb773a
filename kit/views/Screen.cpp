/*
 * Keeps one screen, made on first use; its bounds follow the profile and orientation.
 */
#include "kit/views/Screen.h"

namespace kit {

Screen& Screen::sharedInstance() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const { return {Point{}, profile_.screenSize(orientation_)}; }

} // namespace kit
