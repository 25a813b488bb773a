#include "app/AppDelegate.h"

#include "ai/player/AIPlayer.h"
#include "core/replay/ReplayEnvironment.h"
#include "core/services/Services.h"
#include "kit/host/Application.h"
#include "kit/views/Screen.h"
#include "kit/views/Window.h"
#include "ui/style/ThemeHandler.h"

namespace velmora {

bool AppDelegate::didFinishLaunching(kit::Application& application) {
    // Games against the computer need their opponent's maker before any game is made or read.
    AIPlayer::install();
    // Replay documents name the theme the player chose.
    ReplayEnvironment::shared()->setThemeSource([]() -> std::optional<std::string> {
        std::string name = Services::themeHandler()->themeExportString();
        if (name.empty()) return std::nullopt;
        return name;
    });
    application.setStatusBarHidden(true);
    window_ = std::make_shared<kit::Window>(kit::Screen::main().bounds());
    window_->setBackgroundColor(kit::Color::black());
    container_ = std::make_shared<kit::View>();
    window_->setRootView(container_);
    window_->makeKeyAndVisible();
    return true;
}

} // namespace velmora
