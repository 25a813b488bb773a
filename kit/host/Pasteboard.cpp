/*
 * Keeps clipboard text inside the process and mirrors it to SDL's clipboard when a real video
 * driver is running.
 */
#include "kit/host/Pasteboard.h"

#include <SDL.h>

namespace kit {

namespace {
bool hasSystemClipboard() {
    // Without SDL video started, or with its dummy or offscreen driver, there is no desktop
    // clipboard.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) != "dummy" && std::string(driver) != "offscreen";
}
} // namespace

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setString(const std::string& text) {
    local_ = text;
    if (hasSystemClipboard()) SDL_SetClipboardText(text.c_str());
}

std::optional<std::string> Pasteboard::string() const {
    if (hasSystemClipboard() && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
    // Also reached when the system clipboard holds no text: the text last set in this process
    // answers.
    return local_;
}

} // namespace kit
