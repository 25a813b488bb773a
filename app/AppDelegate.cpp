#include "app/AppDelegate.h"

#include "kit/host/Application.h"
#include "kit/views/Screen.h"
#include "kit/views/Window.h"

namespace velmora {

bool AppDelegate::didFinishLaunching(kit::Application& application) {
    application.setStatusBarHidden(true);
    window_ = std::make_shared<kit::Window>(kit::Screen::main().bounds());
    window_->setBackgroundColor(kit::Color::black());
    container_ = std::make_shared<kit::View>();
    window_->setRootView(container_);
    window_->makeKeyAndVisible();
    return true;
}

} // namespace velmora
