#pragma once

#include "kit/host/HostOptions.h"
#include "kit/host/WindowFit.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kit {

class ApplicationDelegate;

/// Shows the program in a desktop window that opens at the device's size × scale: draws the key
/// window's layers when something changed, at the scale that fills the window as it is now sized, turns the left mouse button into one touch (the right one into a
/// long press), the keys into the window's keys, and the window's focus into the application's
/// foreground and active states. Closing the window or Ctrl+Q ends it.
class SdlHost {
public:
    /// `icon`: a PNG shown as the window's icon (none when empty or unreadable).
    explicit SdlHost(HostOptions options, std::string title = "Velmora", std::filesystem::path icon = {});
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    /// Opens the window (at the desktop's scale unless the options give one), launches the application and
    /// runs until the program ends. The exit code: 0, or 1 when the window could not be opened or the
    /// delegate refused to launch.
    int run(std::shared_ptr<ApplicationDelegate> delegate);

    /// Ends a running host after the current pass, as closing its window does. Any thread.
    static void requestQuit();
    /// Whether a window would be seen: false without a display, and under the dummy and offscreen video
    /// drivers of tests and tools (where a window that waits for a click would wait forever).
    static bool showsWindows();
    /// Whether there is a display to open the window on: DISPLAY or WAYLAND_DISPLAY is set, or a video
    /// driver is named (SDL_VIDEODRIVER). Without one SDL would run on a driver nobody sees.
    static bool hasDisplay();

    /// Frames shown so far (a frame is shown only when something on screen changed).
    long framesPresented() const { return framesPresented_; }
    /// The last frame's size in pixels.
    PixelSize framePixels() const { return framePixels_; }

private:
    struct Impl;

    HostOptions options_;
    std::string title_;
    std::filesystem::path icon_;
    long framesPresented_ = 0;
    PixelSize framePixels_;
};

} // namespace kit
