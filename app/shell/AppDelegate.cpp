#include "app/shell/AppDelegate.h"

#include "ai/player/AIPlayer.h"
#include "kit/host/Application.h"
#include "kit/views/Screen.h"
#include "kit/views/Window.h"

namespace velmora {

bool AppDelegate::didFinishLaunching(kit::Application& application) {
    // Games against the computer need their opponent's maker before any game is made or read.
    AIPlayer::install();
    application.setStatusBarHidden(true);
    window_ = std::make_shared<kit::Window>(kit::Screen::main().bounds());
    window_->setBackgroundColor(kit::Color::black());
    container_ = std::make_shared<kit::View>();
    window_->setRootView(container_);
    window_->makeKeyAndVisible();
    return true;
}

} // namespace velmora
