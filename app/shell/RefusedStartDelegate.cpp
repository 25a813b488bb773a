/*
 * Keeps the refusal text, the button title and the close action. At launch it shows them in a
 * full-screen window whose root is a RefusedStartViewController, and does nothing else.
 */
#include "app/shell/RefusedStartDelegate.h"

#include "app/shell/RefusedStartViewController.h"
#include "kit/host/Application.h"
#include "kit/views/Screen.h"
#include "kit/views/Window.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

RefusedStartDelegate::RefusedStartDelegate(std::string reason, std::string closeTitle, std::function<void()> close)
    : reason_(std::move(reason))
    , closeTitle_(std::move(closeTitle))
    , close_(std::move(close)) {}

bool RefusedStartDelegate::didFinishLaunching(kit::Application& application) {
    application.setStatusBarHidden(true);
    window_ = std::make_shared<kit::Window>(kit::Screen::sharedInstance().bounds());
    // White when the style sheet gives no background colour.
    window_->setBackgroundColor(StyleSheet::sharedInstance()->backgroundColor().value_or(kit::Color::white()));
    // The close action is copied, so the delegate and the screen each hold one.
    screen_ = std::make_shared<RefusedStartViewController>(reason_, closeTitle_, close_);
    window_->setRootViewController(screen_);
    window_->makeKeyAndVisible();
    return true;
}

} // namespace velmora
