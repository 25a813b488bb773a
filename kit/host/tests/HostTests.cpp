/*
 * Tests for the desktop host layer: command-line options, desktop scale, the headless host's
 * launch, input, focus and rendering, the idle timer, link opening, mail hand-off, the SDL host
 * and the window fit. The SDL tests run a real loop through SdlHost::run. Each test delegate
 * builds its window in didFinishLaunching, then chains steps with `once` on the run loop. Each
 * chain ends with SdlHost::requestQuit, which lets run return 0. The delegates record what
 * happened in fields that the test reads after run returns.
 */
#include "kit/foundation/RunLoop.h"
#include "kit/host/Application.h"
#include "kit/host/ApplicationDelegate.h"
#include "kit/host/DesktopScale.h"
#include "kit/host/HeadlessHost.h"
#include "kit/host/HostOptions.h"
#include "kit/host/LinkOpener.h"
#include "kit/host/MailComposer.h"
#include "kit/host/SdlHost.h"
#include "kit/host/WindowFit.h"
#include "kit/views/Button.h"
#include "kit/views/Screen.h"
#include "kit/views/TextInputView.h"
#include "kit/views/Window.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

// With no arguments the profile is phone, portrait, at scale 2. A device or scale may be given as
// two arguments or joined with "=". Each bad list must fail to parse: a flag with no value, an
// unknown device, a scale of 0 or 5, text that is not a number, nan, or an unknown flag.
TEST(HostOptionsTest, ReadsDeviceOrientationAndScale) {
    struct Case {
        std::vector<std::string> args;
        const char* device;
        bool landscape;
        double scale;
    };
    const Case cases[] = {
        {{}, "phone", false, 2},
        {{"--device", "tablet"}, "tablet", false, 2},
        {{"--device=small-phone", "--landscape"}, "small-phone", true, 2},
        {{"--scale", "1"}, "phone", false, 1},
        {{"--scale=1.5", "--device", "tablet"}, "tablet", false, 1.5},
    };
    for (const auto& c : cases) {
        auto options = HostOptions::parse(c.args);
        ASSERT_TRUE(options) << options.error().message;
        EXPECT_EQ(options->profile.name, c.device);
        EXPECT_EQ(isLandscape(options->orientation), c.landscape);
        EXPECT_EQ(options->profile.scale, c.scale);
        // Only a scale given on the line is one the host must keep over the desktop's.
        EXPECT_EQ(options->scale.has_value(), c.scale != 2) << c.args.size();
    }
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--device"},
                                                                                     {"--device", "watch"},
                                                                                     {"--scale", "0"},
                                                                                     {"--scale", "5"},
                                                                                     {"--scale", "2x"},
                                                                                     {"--scale", "nan"},
                                                                                     {"--fullscreen"}}) {
        EXPECT_FALSE(HostOptions::parse(bad)) << bad.front();
    }
}

// GDK_SCALE is read first, then QT_SCALE_FACTOR. A value is taken only if it parses and lies in
// range, so "0" and "9" are skipped. If neither variable gives a value, the scale comes from the
// display's dpi over 96. For example, 144 gives 1.5 and 960 gives 10, which is held to 4. No dpi,
// a dpi of 0 or NaN gives 1.
TEST(DesktopScaleTest, TakesTheToolkitScaleThenTheDisplayDpiAndStaysWithinOneToFour) {
    struct Case {
        const char* gdk;
        const char* qt;
        std::optional<double> dpi;
        double scale;
    };
    const Case cases[] = {
        {nullptr, nullptr, std::nullopt, 1},
        {"2", nullptr, 96, 2},
        {nullptr, "1.5", 192, 1.5},
        {"2", "3", std::nullopt, 2}, // the first variable wins
        {"0", "2", std::nullopt, 2}, // out of range: the next one is read
        {"2x", "", 144, 1.5},        // unreadable and empty: the display decides
        {"9", nullptr, std::nullopt, 1},
        {nullptr, nullptr, 192, 2},
        {nullptr, nullptr, 120, 1.25}, // rounded down to a quarter
        {nullptr, nullptr, 72, 1},     // never below 1
        {nullptr, nullptr, 960, 4},    // never above 4
        {nullptr, nullptr, 0, 1},
        {nullptr, nullptr, std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        // Stands in for the process environment, so the cases never set real variables. Any other
        // name reads as unset.
        auto environment = [&](const char* name) -> const char* {
            return std::string(name) == "GDK_SCALE"         ? c.gdk
                   : std::string(name) == "QT_SCALE_FACTOR" ? c.qt
                                                            : nullptr;
        };
        EXPECT_EQ(DesktopScale::resolve(environment, c.dpi), c.scale)
            << (c.gdk ? c.gdk : "-") << ' ' << (c.qt ? c.qt : "-") << ' ' << c.dpi.value_or(-1);
    }
}

// Builds a window with one button and records what the application tells it.
class RecordingDelegate : public ApplicationDelegate {
public:
    // Builds a black window with a red 80 by 40 button at (100, 100), so the button covers x 100
    // to 180 and y 100 to 140. Only a touch-up-inside on the button records "tapped". The window
    // and button are kept so tests can compare them with what the host holds.
    bool didFinishLaunching(Application&) override {
        events.push_back("launch");
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::black());
        button = std::make_shared<Button>(Rect{100, 100, 80, 40});
        button->setBackgroundColor(Color::rgba(1, 0, 0));
        button->addAction(ControlEventTouchUpInside, [this](Control&) { events.push_back("tapped"); });
        window->addSubview(button);
        window->makeKeyAndVisible();
        return true;
    }
    void willEnterForeground(Application&) override { events.push_back("foreground"); }
    void didBecomeActive(Application&) override { events.push_back("active"); }
    void willResignActive(Application&) override { events.push_back("resign"); }
    void didEnterBackground(Application&) override { events.push_back("background"); }

    std::vector<std::string> events;
    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
};

// The small-phone profile is 320 by 568 points and renders to 640 by 1136 pixels, so colorAt takes
// points. The tap at (140, 120) lands inside the button. The tap at (10, 10) misses it. The drag
// starts on the button but lifts outside, so it adds nothing. Launch is followed by "active" with
// no "foreground". The PNG goes into the directory that the build defines as VELMORA_SNAPSHOT_DIR.
TEST(HeadlessHostTest, LaunchesTapsAndRendersTheWindow) {
    HostOptions options;
    options.profile = DeviceProfile::smallPhone();
    HeadlessHost host(options);
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(host.launch(delegate));
    EXPECT_EQ(host.window(), delegate->window);
    EXPECT_EQ(host.window()->bounds().size, Size(320, 568));

    host.tap({140, 120});
    host.tap({10, 10});
    host.drag({140, 120}, {300, 400}); // lifted outside the button
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"launch", "active", "tapped"}));

    auto image = host.render();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    EXPECT_EQ(image->colorAt({140, 120}), Color::rgba(1, 0, 0));
    EXPECT_EQ(image->colorAt({50, 50}), Color::black());
    EXPECT_TRUE(host.writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "host-headless-button.png"));
}

// Repeated focus changes in the same direction are ignored. Losing focus sends resign, then
// background. Regaining it sends foreground, then active. The shared Application ends in the
// Active state.
TEST(HeadlessHostTest, FocusDrivesForegroundAndActiveStates) {
    HeadlessHost host;
    auto delegate = std::make_shared<RecordingDelegate>();
    host.launch(delegate);
    host.setFocused(true); // already active: nothing new
    host.setFocused(false);
    host.setFocused(false);
    host.setFocused(true);
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active"}));
    EXPECT_EQ(Application::sharedInstance().state(), ApplicationState::Active);
}

// Notes what the keyboard gave it.
class RecordingTextView : public TextInputView {
public:
    void insertText(const std::string& text) override { events.push_back("text " + text); }
    void pressEditingKey(EditingKey key) override {
        events.push_back(key == EditingKey::Backspace ? "backspace"
                         : key == EditingKey::Return  ? "return"
                                                      : "tab");
    }
    std::vector<std::string> events;
};

// A view that is not yet in a window cannot take the text focus, so "lost" reaches no view. Once
// both views are in the window, moving the focus to the second view takes it from the first. The
// host takes text only while the focused view is shown and still in the window. The final Return
// therefore reaches neither view.
TEST(HeadlessHostTest, TypedTextReachesOnlyTheShownTextFocus) {
    HeadlessHost host;
    auto delegate = std::make_shared<RecordingDelegate>();
    host.launch(delegate);
    auto first = std::make_shared<RecordingTextView>();
    auto second = std::make_shared<RecordingTextView>();
    first->becomeTextFocus(); // in no window yet: nothing to take
    EXPECT_FALSE(host.takesText());
    host.typeText("lost");

    for (const auto& view : {first, second})
        delegate->window->addSubview(view);
    first->becomeTextFocus();
    host.typeText("Pa$s wörd");
    host.pressKey(EditingKey::Backspace);
    second->becomeTextFocus();
    host.pressKey(EditingKey::Tab);
    EXPECT_TRUE(second->isTextFocus());
    EXPECT_FALSE(first->isTextFocus());

    second->setHidden(true);
    EXPECT_FALSE(host.takesText()) << "a hidden view takes nothing";
    second->setHidden(false);
    EXPECT_TRUE(host.takesText());
    second->removeFromSuperview();
    EXPECT_FALSE(host.takesText()) << "nor one that left the window";
    host.pressKey(EditingKey::Return);

    EXPECT_EQ(first->events, (std::vector<std::string>{"text Pa$s wörd", "backspace"}));
    EXPECT_EQ(second->events, (std::vector<std::string>{"tab"}));
}

// With default options the device is a phone at scale 2. Its 1334-pixel rendered width in
// landscape is its 667-point height at two pixels a point.
TEST(HeadlessHostTest, TurnsToLandscape) {
    HeadlessHost host;
    host.launch(std::make_shared<RecordingDelegate>());
    host.rotate(Orientation::LandscapeRight);
    EXPECT_EQ(host.render()->pixelWidth(), 1334);
    EXPECT_EQ(Screen::sharedInstance().orientation(), Orientation::LandscapeRight);
}

// Installing the handler reports the current state, false, straight away. Setting true twice is
// reported once, so the handler sees only changes.
TEST(ApplicationTest, IdleTimerReachesTheHost) {
    HeadlessHost host;
    std::vector<bool> seen;
    Application::sharedInstance().setIdleTimerHandler([&](bool disabled) { seen.push_back(disabled); });
    Application::sharedInstance().setIdleTimerDisabled(true);
    Application::sharedInstance().setIdleTimerDisabled(true);
    Application::sharedInstance().setIdleTimerDisabled(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

// The scheme is returned lowercased, as HTTP gives "http", and may contain "-". Refused links: a
// space or a control character, no colon, an empty scheme, nothing after the colon, a scheme that
// does not start with a letter, and the empty string.
TEST(LinkOpenerTest, SchemesOfWellFormedLinksOnly) {
    struct Case {
        const char* url;
        const char* scheme; // null: refused
    };
    const Case cases[] = {
        {"https://example.org/replay#abc", "https"},
        {"HTTP://example.org", "http"},
        {"mailto:team@example.org", "mailto"},
        {"itms-apps://itunes.example/app/id1", "itms-apps"},
        {"https://example.org/a b", nullptr},
        {"https://example.org/\n", nullptr},
        {"example.org", nullptr},
        {":nothing", nullptr},
        {"https:", nullptr},
        {"-x:y", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto scheme = LinkOpener::schemeOf(c.url);
        if (c.scheme)
            EXPECT_EQ(scheme, std::string(c.scheme)) << c.url;
        else
            EXPECT_FALSE(scheme) << c.url;
    }
}

// Puts stand-ins for xdg-open and xdg-mime first on PATH; xdg-open writes its arguments to a file.
class FakeDesktop {
public:
    // The directory name carries the process id, so test processes running at once do not share
    // scripts. Putting it first on PATH makes any lookup of xdg-open or xdg-mime find these
    // scripts.
    FakeDesktop()
        : dir_(std::filesystem::temp_directory_path() / ("velmora-links-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
        // Written aside and renamed, so the test never reads a half-written list.
        write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                              opened().string() + ".part' && mv '" + opened().string() + ".part' '" +
                              opened().string() + "'\n");
        // A browser for https and an app for fb, nothing for http or mail.
        write("xdg-mime", "#!/bin/sh\ncase \"$3\" in x-scheme-handler/https) echo browser.desktop;; "
                          "x-scheme-handler/fb) echo fb.desktop;; esac\nexit 0\n");
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    // Puts back the PATH saved at construction and deletes the scripts along with any opened.txt.
    ~FakeDesktop() {
        setenv("PATH", oldPath_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path opened() const { return dir_ / "opened.txt"; }
    // Polls up to 1000 times at 10 ms, about ten seconds, because opened.txt may appear after open
    // has returned. Each line of the file is one argument that xdg-open received.
    std::vector<std::string> openedArguments() const {
        for (int i = 0; i < 1000 && !std::filesystem::exists(opened()); ++i)
            usleep(10000);
        std::ifstream in(opened());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    // The temporary ofstream is closed at the end of its statement, so the script is complete
    // before owner_all makes it executable.
    void write(const std::string& name, const std::string& script) {
        std::ofstream(dir_ / name) << script;
        std::filesystem::permissions(dir_ / name, std::filesystem::perms::owner_all);
    }
    std::filesystem::path dir_;
    std::string oldPath_;
};

// Only https passes canOpen here. The fake xdg-mime names a handler for https and for fb. http has
// no handler. mailto has no mail program. fb, twitter and file are refused by scheme even where a
// handler exists. The last link is full of shell syntax. It must come back as exactly one
// unchanged argument, so no shell split or expanded it on the way to xdg-open.
TEST(LinkOpenerTest, OpensLinksAsOneArgumentAndAsksForSchemeHandlers) {
    FakeDesktop desktop;
    SystemLinkOpener opener;
    EXPECT_TRUE(opener.canOpen("https://example.org"));
    EXPECT_FALSE(opener.canOpen("http://example.org")) << "no handler for the scheme";
    EXPECT_FALSE(opener.canOpen("mailto:team@example.org")) << "no mail program";
    EXPECT_FALSE(opener.canOpen("fb://profile/1")) << "only web pages and mail leave the program";
    EXPECT_FALSE(opener.open("fb://profile/1"));
    EXPECT_FALSE(opener.canOpen("twitter://user?screen_name=x"));
    EXPECT_FALSE(opener.canOpen("file:///etc/passwd"));
    EXPECT_FALSE(opener.open("file:///etc/passwd"));

    const std::string link = "https://example.org/r?ingame=1&theme=x;$(touch${IFS}/tmp/x)#id";
    ASSERT_TRUE(opener.open(link));
    EXPECT_EQ(desktop.openedArguments(), std::vector<std::string>{link});
}

class RecordingOpener : public LinkOpener {
public:
    // canOpen accepts only mailto links, and only while `mail` is true. open records every URL,
    // including refused ones, and then reports what canOpen says.
    bool canOpen(const std::string& url) const override { return mail && url.rfind("mailto:", 0) == 0; }
    bool open(const std::string& url) override {
        opened.push_back(url);
        return canOpen(url);
    }
    bool mail = true;
    std::vector<std::string> opened;
};

class FinishRecorder : public MailComposerDelegate {
public:
    void mailComposeControllerDidFinishWithResultError(MailComposer&, MailComposeResult result,
                                                       const std::optional<std::string>&) override {
        results.push_back(result);
    }
    std::vector<MailComposeResult> results;
};

// The whole message must reach the opener as one mailto link. Subject and body are
// percent-encoded: space becomes %20, & %26, ? %3F, newline %0A, = %3D, @ %40, and ü its UTF-8
// bytes %C3%BC. So "bcc=" in the body stays text. Recipients are joined with commas, and a comma
// inside an address becomes %2C. Once the opener refuses mail, canSendMail is false and present
// reports Failed.
TEST(MailComposerTest, HandsTheMessageOverAsOneEncodedMailtoLink) {
    auto opener = std::make_shared<RecordingOpener>();
    Application::sharedInstance().setLinkOpener(opener);
    auto finish = std::make_shared<FinishRecorder>();
    MailComposer composer;
    composer.setToRecipients({"hello@moonfinch.example"});
    composer.setSubject("Velmora & me?");
    composer.setMessageBody("Line one\nbcc=x@y.z ü");
    composer.setMailComposeDelegate(finish);
    EXPECT_TRUE(MailComposer::canSendMail());
    composer.present();
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0], "mailto:hello@moonfinch.example?subject=Velmora%20%26%20me%3F"
                                 "&body=Line%20one%0Abcc%3Dx%40y.z%20%C3%BC");
    EXPECT_EQ(finish->results, std::vector<MailComposeResult>{MailComposeResult::Sent});

    MailComposer bare;
    bare.setToRecipients({"a@b.c", "d,e@f.g"});
    EXPECT_EQ(bare.mailtoLink(), "mailto:a@b.c,d%2Ce@f.g");

    opener->mail = false;
    EXPECT_FALSE(MailComposer::canSendMail());
    composer.present();
    EXPECT_EQ(finish->results.back(), MailComposeResult::Failed);
    // The shared Application outlives this test, so the recording opener is detached before it
    // goes out of scope.
    Application::sharedInstance().setLinkOpener(nullptr);
}

class QuittingDelegate : public RecordingDelegate {
public:
    bool didFinishLaunching(Application& app) override {
        RecordingDelegate::didFinishLaunching(app);
        // Quits 0.3 s after launch without any other input.
        dispatchAfter(0.3, [] { SdlHost::requestQuit(); });
        return true;
    }
};

// Runs `then` on the run loop once `ready` holds, or once it has waited `patience` seconds (the
// test's expectations then see the state that never came). Each step waits for the host to have
// done the previous one, so a slow machine cannot run two steps within one turn of the loop.
void once(std::function<bool()> ready, std::function<void()> then, double patience = 10) {
    // Each retry is a new run-loop callback rather than a nested call. Patience falls by 0.01 per
    // try, so it counts tries, about 1000 by default, not measured time.
    if (ready() || patience <= 0) return then();
    dispatchAfter(0.01, [ready = std::move(ready), then = std::move(then), patience]() mutable {
        once(std::move(ready), std::move(then), patience - 0.01);
    });
}

// Types on the keyboard as the desktop would send it, while a text view is shown.
class TypingDelegate : public RecordingDelegate {
public:
    // Waits until SDL reports text input as on, which follows from the view taking the text focus,
    // before pushing any keyboard events.
    bool didFinishLaunching(Application& app) override {
        RecordingDelegate::didFinishLaunching(app);
        view = std::make_shared<RecordingTextView>();
        window->addSubview(view);
        view->becomeTextFocus();
        once([] { return SDL_IsTextInputActive() == SDL_TRUE; }, [this] { type(); });
        return true;
    }
    // Records that text input is on, then queues one text event followed by key presses. The
    // expected log has no entry for SDLK_a, because letters reach the view only as text events.
    // Keypad Enter arrives as "return". Removing the view after "tab" must turn SDL text input
    // off, and that is recorded second.
    void type() {
        takingText.push_back(SDL_IsTextInputActive());
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        // snprintf stays within SDL's fixed-size text buffer and always writes a terminator.
        std::snprintf(text.text.text, sizeof text.text.text, "%s", "ü:/");
        SDL_PushEvent(&text);
        for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_a, SDLK_KP_ENTER, SDLK_TAB}) {
            SDL_Event press{};
            press.type = SDL_KEYDOWN;
            press.key.keysym.sym = key;
            SDL_PushEvent(&press);
        }
        once([this] { return !view->events.empty() && view->events.back() == "tab"; },
             [this] {
                 view->removeFromSuperview();
                 once([] { return SDL_IsTextInputActive() == SDL_FALSE; },
                      [this] {
                          takingText.push_back(SDL_IsTextInputActive());
                          SdlHost::requestQuit();
                      });
             });
    }
    std::shared_ptr<RecordingTextView> view;
    std::vector<bool> takingText;
};

TEST(SdlHostTest, KeyboardTextAndEditingKeysReachTheTextFocus) {
    HostOptions options;
    options.profile.scale = 1;
    SdlHost host(options);
    auto delegate = std::make_shared<TypingDelegate>();
    EXPECT_EQ(host.run(delegate), 0);
    EXPECT_EQ(delegate->view->events, (std::vector<std::string>{"text ü:/", "backspace", "return", "tab"}));
    EXPECT_EQ(delegate->takingText, (std::vector<bool>{true, false}));
}

// With nothing to draw and no timer the window's loop sleeps; work a worker posts must still wake it.
class WorkerPostingDelegate : public RecordingDelegate {
public:
    // Destroying a std::thread that is still joinable calls std::terminate, so the worker is
    // joined here unless the test already joined it.
    ~WorkerPostingDelegate() override {
        if (worker.joinable()) worker.join();
    }
    bool didFinishLaunching(Application& app) override {
        RecordingDelegate::didFinishLaunching(app);
        // The 200 ms sleep lets the window's loop go idle before the post from this thread
        // arrives.
        worker = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            dispatchMain([this] {
                ranOnMain = true;
                SdlHost::requestQuit();
            });
            // A loop that slept through the post is ended from here, and the test fails.
            for (int i = 0; i < 100 && !ranOnMain; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!ranOnMain) SdlHost::requestQuit();
        });
        return true;
    }
    std::thread worker;
    // Atomic because the main thread sets it while the worker thread reads it.
    std::atomic<bool> ranOnMain{false};
};

TEST(SdlHostTest, AnIdleLoopWakesForWorkPostedFromAnotherThread) {
    HostOptions options;
    options.profile.scale = 1;
    SdlHost host(options);
    auto delegate = std::make_shared<WorkerPostingDelegate>();
    EXPECT_EQ(host.run(delegate), 0);
    // Joining first makes ranOnMain's final value certain before it is checked.
    delegate->worker.join();
    EXPECT_TRUE(delegate->ranOnMain);
}

TEST(SdlHostTest, RunsWithoutADisplayAndEndsOnQuit) {
    HostOptions options;
    options.profile.scale = 1;
    SdlHost host(options);
    auto delegate = std::make_shared<QuittingDelegate>();
    EXPECT_EQ(host.run(delegate), 0);
    EXPECT_EQ(delegate->events.front(), "launch");
    // The frame count shows the loop presented at least once but did not keep drawing an unchanged
    // window.
    EXPECT_GE(host.framesPresented(), 1);
    EXPECT_LE(host.framesPresented(), 3); // nothing moved after the first frame
}

// Traces: for a 1000 by 1334 window, 1334 / 667 = 2 limits the scale. That gives 750 pixels of
// width and a margin of (1000 - 750) / 2 = 125. For 760 by 1340, the scale snaps to 2 with margins
// of 5 and 3. For 2000 by 1667, 1667 / 667 ≈ 2.5 is far from a whole number and is kept. The width
// is 375 × 2.5 ≈ 937, centred at 531.
TEST(WindowFitTest, FillsTheWindowsPixelsAtAWholeScaleWhereOneComesClose) {
    const Size phone{375, 667};
    struct Case {
        PixelSize window;
        double scale;
        PixelRect picture;
    };
    const Case cases[] = {
        {{375, 667}, 1, {0, 0, 375, 667}},
        {{750, 1334}, 2, {0, 0, 750, 1334}},
        {{1125, 2001}, 3, {0, 0, 1125, 2001}},
        // Wider than the screen's shape: centred, the margins left and right.
        {{1000, 1334}, 2, {125, 0, 750, 1334}},
        // A few pixels over a whole scale: the whole scale, a thin margin.
        {{760, 1340}, 2, {5, 3, 750, 1334}},
        // Halfway between: the frame fills the window's height.
        {{2000, 1667}, 1667.0 / 667, {531, 0, 937, 1667}},
    };
    for (const Case& c : cases) {
        const WindowFit fit(phone, c.window);
        EXPECT_DOUBLE_EQ(fit.scale(), c.scale) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(fit.picture(), c.picture) << c.window.width << "x" << c.window.height;
    }
    const WindowFit letterboxed(phone, {1000, 1334});
    EXPECT_EQ(letterboxed.toPoints(125, 0), (Point{0, 0}));
    EXPECT_EQ(letterboxed.toPoints(125 + 750, 1334), (Point{375, 667}));
    // Subtracts the margin and divides by the scale: ((325 - 125) / 2, 200 / 2) = (100, 100).
    EXPECT_EQ(letterboxed.toPoints(325, 200), (Point{100, 100}));
}

// At scale 3 the opening window is 1125 by 2001. Half of that, 562.5 by 1000.5, is rounded up to
// 563 by 1001. At scale 1, half would be below one pixel a point, so the minimum stays at 375 by
// 667.
TEST(WindowFitTest, TheSmallestWindowIsHalfItsOpeningSizeAndAPixelAPoint) {
    const Size phone{375, 667};
    EXPECT_EQ(WindowFit::minimumWindow(phone, 2), (PixelSize{375, 667}));
    EXPECT_EQ(WindowFit::minimumWindow(phone, 1), (PixelSize{375, 667}));
    EXPECT_EQ(WindowFit::minimumWindow(phone, 3), (PixelSize{563, 1001}));
    EXPECT_EQ(WindowFit::minimumWindow({667, 375}, 2), (PixelSize{667, 375}));
}

// Takes the first window that exists among SDL ids 1 to 63, since the tests have no other handle
// to the host's window.
SDL_Window* shownWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
}

// Queues a left-button press and release at the same window pixel.
void click(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

// Enlarges the window out of the screen's shape, clicks the button there, then tries to make the
// window smaller than the game can be used at.
class ResizingDelegate : public RecordingDelegate {
public:
    // Keeps a reference to the host to read its frames. In the test the host is declared first, so
    // it outlives this delegate.
    explicit ResizingDelegate(const SdlHost& h)
        : host(h) {}
    bool didFinishLaunching(Application& app) override {
        RecordingDelegate::didFinishLaunching(app);
        // Resizes only after the first frame. At three pixels a point, the 1500 by 2001 window
        // gives a 1125 by 2001 frame with a margin of (1500 - 1125) / 2 = 187.5, which is 187.
        once([this] { return host.framesPresented() > 0; },
             [this] {
                 SDL_SetWindowSize(shownWindow(), 1500, 2001);
                 once([this] { return host.framePixels() == PixelSize{1125, 2001}; }, [this] { clickEnlarged(); });
             });
        return true;
    }
    void clickEnlarged() {
        enlargedFrame = host.framePixels();
        // The button's centre (140, 120) at three pixels a point, right of a 187-pixel margin.
        click(187 + 140 * 3, 120 * 3);
        once([this] { return events.back() == "tapped"; },
             [this] {
                 // 80 by 80 is below the minimum. The test expects the window to read back as 375
                 // by 667, the minimum at scale 1, and the frame to match.
                 SDL_SetWindowSize(shownWindow(), 80, 80);
                 once([this] { return host.framePixels() == PixelSize{375, 667}; },
                      [this] {
                          SDL_GetWindowSize(shownWindow(), &shrunkWindow.width, &shrunkWindow.height);
                          shrunkFrame = host.framePixels();
                          SdlHost::requestQuit();
                      });
             });
    }
    const SdlHost& host;
    PixelSize enlargedFrame;
    PixelSize shrunkWindow;
    PixelSize shrunkFrame;
};

TEST(SdlHostTest, DrawsAtTheEnlargedWindowsPixelsAndKeepsAMinimumSize) {
    HostOptions options;
    options.profile.scale = 1;
    // A scale given in the options takes precedence over the desktop's scale, so the pixel sizes
    // above do not depend on the machine.
    options.scale = 1;
    SdlHost host(options);
    auto delegate = std::make_shared<ResizingDelegate>(host);
    EXPECT_EQ(host.run(delegate), 0);
    EXPECT_EQ(delegate->enlargedFrame, (PixelSize{1125, 2001}));
    EXPECT_EQ(delegate->events.back(), "tapped");
    EXPECT_EQ(delegate->shrunkWindow, (PixelSize{375, 667}));
    EXPECT_EQ(delegate->shrunkFrame, (PixelSize{375, 667}));
}

} // namespace
} // namespace kit
