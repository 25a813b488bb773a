#pragma once

#include <memory>

#include "kit/host/ApplicationDelegate.h"

namespace kit {
class View;
class Window;
} // namespace kit

namespace velmora {

/// The program's start: builds the black full-screen window and its root container.
class AppDelegate : public kit::ApplicationDelegate {
public:
    bool didFinishLaunching(kit::Application& application) override;

    const std::shared_ptr<kit::Window>& window() const { return window_; }

private:
    /// The first screen the player sees.
    void showFirstScreen();

    std::shared_ptr<kit::Window> window_;
    std::shared_ptr<kit::View> container_;
};

} // namespace velmora
