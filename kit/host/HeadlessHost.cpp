/*
 * Drives the application with no display: the run loop's virtual clock stands in for time,
 * gestures feed the key window's touch dispatcher under one touch id, keys go through the same
 * KeyboardInput a window host uses, and frames come from the host's own Compositor. Each input
 * step ends by advancing the clock, by zero seconds when no time should pass, so the work it
 * posted has run before the caller looks. Construction and destruction both reset the shared
 * Application and run loop.
 */
#include "kit/host/HeadlessHost.h"

#include "kit/views/SecondaryClick.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/host/Application.h"
#include "kit/layers/Layer.h"
#include "kit/views/Screen.h"
#include "kit/views/SecondaryClick.h"
#include "kit/views/Window.h"

namespace kit {

namespace {
// How long a tap or right click holds before lifting, in virtual seconds.
constexpr double kTapDuration = 0.05;
} // namespace

HeadlessHost::HeadlessHost(HostOptions options)
    : options_(std::move(options))
    , compositor_(options_.profile.scale) {
    RunLoop::sharedInstance().useVirtualClock();
    Application::sharedInstance().reset();
    Screen::sharedInstance().setProfile(options_.profile);
    Screen::sharedInstance().setOrientation(options_.orientation);
}

HeadlessHost::~HeadlessHost() {
    // Cancels a touch left down, so no gesture stays half-done after the host goes.
    if (auto w = Window::keyWindow()) w->touchDispatcher().cancelAllTouches(Clock::mediaTime());
    Application::sharedInstance().reset();
    RunLoop::sharedInstance().useVirtualClock(); // drops what the program left scheduled
}

bool HeadlessHost::launch(std::shared_ptr<ApplicationDelegate> delegate) {
    const bool launched = Application::sharedInstance().launch(std::move(delegate));
    // Runs, at the present virtual time, what launching scheduled.
    advance(0);
    return launched;
}

std::shared_ptr<Window> HeadlessHost::window() {
    if (auto key = Window::keyWindow()) return key;
    if (!fallbackWindow_) {
        fallbackWindow_ = std::make_shared<Window>();
        fallbackWindow_->setBackgroundColor(Color::black());
        fallbackWindow_->makeKeyAndVisible();
    }
    return fallbackWindow_;
}

void HeadlessHost::advance(double seconds) {
    RunLoop::sharedInstance().advance(seconds);
}

void HeadlessHost::runUntilIdle() {
    RunLoop::sharedInstance().runUntilIdle();
}

void HeadlessHost::touchDown(Point point) {
    window()->touchDispatcher().touchBegan(kTouchId, point, Clock::mediaTime());
}

void HeadlessHost::touchMove(Point point) {
    window()->touchDispatcher().touchMoved(kTouchId, point, Clock::mediaTime());
}

void HeadlessHost::touchUp(Point point) {
    window()->touchDispatcher().touchEnded(kTouchId, point, Clock::mediaTime());
}

void HeadlessHost::touchCancel() {
    window()->touchDispatcher().touchCancelled(kTouchId, Clock::mediaTime());
}

void HeadlessHost::tap(Point point) {
    touchDown(point);
    advance(kTapDuration);
    touchUp(point);
    advance(0);
}

void HeadlessHost::drag(Point from, Point to, double duration, int steps) {
    // Example: from (0,0) to (100,0) over 0.3 seconds in 10 steps moves 10 points every 0.03
    // seconds, and the last step lands exactly on `to`.
    if (steps < 1) steps = 1;
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        advance(duration / steps);
        touchMove(from + (to - from) * (static_cast<double>(i) / steps));
    }
    touchUp(to);
    advance(0);
}

void HeadlessHost::longPress(Point point, double duration) {
    touchDown(point);
    advance(duration);
    touchUp(point);
    advance(0);
}

void HeadlessHost::rightClick(Point point) {
    // Brings the layout up to date before the click starts at the point.
    window()->layoutIfNeeded();
    SecondaryClick::begin(*window(), kTouchId, point, Clock::mediaTime());
    advance(kTapDuration);
    touchUp(point);
    advance(0);
}

void HeadlessHost::edgeSwipe(double y, double distance, double duration, int steps) {
    drag({0, y}, {distance, y}, duration, steps);
}

void HeadlessHost::typeText(const std::string& text) {
    if (auto focus = window()->textFocus()) focus->insertText(text);
    advance(0);
}

void HeadlessHost::pressKey(EditingKey key) {
    if (auto focus = window()->textFocus()) focus->pressEditingKey(key);
    advance(0);
}

bool HeadlessHost::pressKey(KeyPress press) {
    const bool taken = keyboard_.pressKey(*window(), press);
    advance(0);
    return taken;
}

bool HeadlessHost::takesText() {
    return window()->textFocus() != nullptr;
}

void HeadlessHost::dropFile(const std::filesystem::path& path) {
    Application::sharedInstance().dropFile(path);
    // Runs until idle rather than advancing by zero, so all the work the drop queues is done.
    runUntilIdle();
}

void HeadlessHost::rotate(Orientation orientation) {
    window()->rotateTo(orientation);
    advance(0);
}

void HeadlessHost::setFocused(bool focused) {
    if (focused) {
        Application::sharedInstance().gainFocus();
    } else {
        // A touch still down is cancelled before the application hears that the focus is lost.
        window()->touchDispatcher().cancelAllTouches(Clock::mediaTime());
        Application::sharedInstance().loseFocus();
    }
    advance(0);
}

ImagePtr HeadlessHost::render() {
    auto w = window();
    w->updateIfNeeded();
    keyboard_.placeRing(*w);
    return compositor_.renderImage(*w->layer(), Clock::mediaTime());
}

const Image& HeadlessHost::drawFrame() {
    auto w = window();
    w->updateIfNeeded();
    keyboard_.placeRing(*w);
    // Points into the compositor's frame, which the next renderFrame replaces; present reuses it.
    frame_ = &compositor_.renderFrame(*w->layer(), Clock::mediaTime());
    return *frame_;
}

const FrameTexture& HeadlessHost::present() {
    // Without a drawn frame, one is drawn first so that the texture has something to take.
    if (!frame_) drawFrame();
    texture_.upload(*frame_, compositor_.lastDamage());
    return texture_;
}

bool HeadlessHost::writePNG(const std::filesystem::path& path) {
    auto image = render();
    if (!image) return false;
    std::error_code ec;
    // An error making the folder stays in `ec` and is not thrown; the PNG write's result is what
    // gets returned.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return image->writePNG(path);
}

} // namespace kit
