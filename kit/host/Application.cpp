/*
 * The process-wide application object moves between NotRunning, Active, Inactive and Background as
 * the host reports launch and focus changes. On each move it calls the delegate's hook and posts
 * the matching notification on the shared centre. It also holds the link opener, the idle-timer
 * flag with its host handler, and the status-bar flag, all restored to defaults by reset.
 */
#include "kit/host/Application.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/host/ApplicationDelegate.h"
#include "kit/host/LinkOpener.h"
#include "kit/views/Window.h"

namespace kit {

Application& Application::sharedInstance() {
    static Application application;
    return application;
}

// Starts with the system link opener, so openURL always has an opener to call.
Application::Application() : linkOpener_(std::make_shared<SystemLinkOpener>()) {}

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
    state_ = ApplicationState::Inactive;
    // A refusing delegate leaves the state Inactive with no activation. With no delegate, launch
    // always activates.
    if (delegate_ && !delegate_->didFinishLaunching(*this)) return false;
    becomeActive();
    return true;
}

// From Background this takes two steps: enterForeground leaves the state Inactive, so the second
// check then activates. From Active, neither check matches.
void Application::gainFocus() {
    if (state_ == ApplicationState::Background) enterForeground();
    if (state_ == ApplicationState::Inactive) becomeActive();
}

void Application::loseFocus() {
    // Mirrors gainFocus: Active goes to Inactive, then on to Background, posting both
    // notifications in order.
    if (state_ == ApplicationState::Active) resignActive();
    if (state_ == ApplicationState::Inactive) enterBackground();
}

void Application::becomeActive() {
    // The state changes before the hook and notification, so observers already see Active.
    // resignActive and enterForeground change it only afterwards.
    state_ = ApplicationState::Active;
    // A local copy keeps the delegate alive even if the hook replaces or resets it mid-call.
    auto delegate = delegate_;
    if (delegate) delegate->didBecomeActive(*this);
    NotificationCenter::sharedInstance().post(kDidBecomeActiveNotification, this);
}

void Application::resignActive() {
    auto delegate = delegate_;
    if (delegate) delegate->willResignActive(*this);
    NotificationCenter::sharedInstance().post(kWillResignActiveNotification, this);
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    state_ = ApplicationState::Background;
    auto delegate = delegate_;
    if (delegate) delegate->didEnterBackground(*this);
    NotificationCenter::sharedInstance().post(kDidEnterBackgroundNotification, this);
}

void Application::enterForeground() {
    auto delegate = delegate_;
    if (delegate) delegate->willEnterForeground(*this);
    NotificationCenter::sharedInstance().post(kWillEnterForegroundNotification, this);
    state_ = ApplicationState::Inactive;
}

bool Application::canOpenURL(const std::string& url) const { return linkOpener_->canOpen(url); }

bool Application::openURL(const std::string& url) { return linkOpener_->open(url); }

void Application::setLinkOpener(std::shared_ptr<LinkOpener> opener) {
    // Null restores the system opener, so linkOpener_ is never null.
    linkOpener_ = opener ? std::move(opener) : std::make_shared<SystemLinkOpener>();
}

void Application::setIdleTimerDisabled(bool disabled) {
    // An unchanged value returns early without calling the handler.
    if (idleTimerDisabled_ == disabled) return;
    idleTimerDisabled_ = disabled;
    if (idleTimerHandler_) idleTimerHandler_(disabled);
}

void Application::setIdleTimerHandler(std::function<void(bool)> handler) {
    idleTimerHandler_ = std::move(handler);
    // A new handler is told the current flag at once, so the host matches a setting made before it
    // registered.
    if (idleTimerHandler_) idleTimerHandler_(idleTimerDisabled_);
}

void Application::dropFile(const std::filesystem::path& path) {
    NotificationCenter::sharedInstance().post(kDidReceiveDroppedFileNotification, this,
                                             {{kDroppedFilePathKey, path.string()}});
}

void Application::reset() {
    delegate_.reset();
    state_ = ApplicationState::NotRunning;
    linkOpener_ = std::make_shared<SystemLinkOpener>();
    idleTimerHandler_ = nullptr;
    idleTimerDisabled_ = false;
    statusBarHidden_ = false;
}

} // namespace kit
