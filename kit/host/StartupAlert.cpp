#include "kit/host/StartupAlert.h"

#include <SDL.h>
#include <cstdlib>
#include <string_view>

namespace kit {

void StartupAlert::show(const std::string& title, const std::string& message) {
    // Tests and tools run without a window: a message box there would wait for a click forever.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

} // namespace kit
