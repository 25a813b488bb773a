#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kit {

class ApplicationDelegate;
class LinkOpener;
class Window;

/// Where the program stands: launched and taking input, covered (no input), or in the background.
enum class ApplicationState { NotRunning, Active, Inactive, Background };

/// The running program as the host sees it: its delegate and life cycle, its key window, and the
/// system services the game asks of it (opening links, keeping the screen awake).
class Application {
public:
    /// Posted on the default centre after the matching delegate hook.
    static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActiveNotification";
    static constexpr const char* kWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
    static constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";

    /// Posted on the default centre when a file was dropped on the window; the user info's
    /// `kDroppedFilePathKey` holds its path.
    static constexpr const char* kDidReceiveDroppedFileNotification = "ApplicationDidReceiveDroppedFileNotification";
    static constexpr const char* kDroppedFilePathKey = "path";

    static Application& sharedInstance();

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    ApplicationState state() const { return state_; }
    std::shared_ptr<Window> keyWindow() const;

    // Life cycle, driven by the host. Each step happens only from the state it belongs to, so a
    // repeated focus event changes nothing.
    /// Runs the delegate's launch and makes the program active. False when the delegate refused.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate);
    /// The window got the focus: back from the background (if it was there), then active.
    void gainFocus();
    /// The window lost the focus: no longer active, then in the background.
    void loseFocus();

    /// A file was dropped on the window (by the window host, or injected by the headless host).
    void dropFile(const std::filesystem::path& path);

    /// Whether a link can be opened here (a valid link of a scheme the system handles).
    bool canOpenURL(const std::string& url) const;
    /// Hands the link to the system; false when it cannot be opened.
    bool openURL(const std::string& url);
    /// Replaces the way links are opened (tests); null restores the system's.
    void setLinkOpener(std::shared_ptr<LinkOpener> opener);

    /// While set, the screen does not blank or lock for lack of input.
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled);
    /// The host's part of the idle timer (the SDL host keeps the screen saver off while it is set).
    void setIdleTimerHandler(std::function<void(bool disabled)> handler);

    /// There is no status bar on the desktop; the flag is kept for the screens that ask.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }

    /// Forgets the delegate and every setting (between tests, and when a host shuts down).
    void reset();

private:
    Application();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::NotRunning;
    std::shared_ptr<LinkOpener> linkOpener_;
    std::function<void(bool)> idleTimerHandler_;
    bool idleTimerDisabled_ = false;
    bool statusBarHidden_ = false;
};

} // namespace kit
