#pragma once

#include "kit/host/ApplicationDelegate.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Window;
} // namespace kit

namespace velmora {

class RefusedStartViewController;

/// The program's start when it may not run (another copy holds the profile, the data folder cannot be
/// written): a window that tells why, and nothing of the game behind it (no services, no saved games,
/// no profile files touched). A person who started the game from the desktop's menu sees no terminal.
class RefusedStartDelegate : public kit::ApplicationDelegate {
public:
    /// `reason`: the text shown, in the interface language; `closeTitle`: the Close button's words;
    /// `close`: what it does.
    RefusedStartDelegate(std::string reason, std::string closeTitle, std::function<void()> close);

    bool didFinishLaunching(kit::Application& application) override;

    const std::shared_ptr<kit::Window>& window() const { return window_; }
    const std::shared_ptr<RefusedStartViewController>& screen() const { return screen_; }

private:
    std::string reason_;
    std::string closeTitle_;
    std::function<void()> close_;
    std::shared_ptr<kit::Window> window_;
    std::shared_ptr<RefusedStartViewController> screen_;
};

} // namespace velmora
