#pragma once

#include <memory>
#include <string>

#include "kit/host/HostOptions.h"

namespace kit {

class ApplicationDelegate;

/// Shows the program in a desktop window of the device's size × scale: draws the key window's
/// layers when something changed, turns the left mouse button into one touch and the window's focus
/// into the application's foreground and active states. Escape or closing the window ends it.
class SdlHost {
public:
    explicit SdlHost(HostOptions options, std::string title = "Velmora");
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    /// Opens the window, launches the application and runs until the program ends. The exit code:
    /// 0, or 1 when the window could not be opened or the delegate refused to launch.
    int run(std::shared_ptr<ApplicationDelegate> delegate);

    /// Ends a running host after the current pass, as closing its window does. Any thread.
    static void requestQuit();

    /// Frames shown so far (a frame is shown only when something on screen changed).
    long framesPresented() const { return framesPresented_; }

private:
    struct Impl;

    HostOptions options_;
    std::string title_;
    long framesPresented_ = 0;
};

} // namespace kit
