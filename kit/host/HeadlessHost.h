#pragma once

#include "kit/graphics/Image.h"
#include "kit/host/FrameTexture.h"
#include "kit/host/HostOptions.h"
#include "kit/layers/Compositor.h"
#include "kit/views/KeyPress.h"
#include "kit/views/KeyboardInput.h"
#include "kit/views/TextInputView.h"

#include <filesystem>
#include <memory>

namespace kit {

class ApplicationDelegate;
class Window;

/// Runs the program without a display, for tests and tools: the virtual clock, touches injected at
/// window points (each gesture takes its own virtual time), typed text, and the window rendered to an
/// image.
class HeadlessHost {
public:
    explicit HeadlessHost(HostOptions options = {});
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    /// Launches the application with the delegate (which makes the window); false when it refused.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate);
    /// The key window; made here (black, screen-sized) when the delegate made none.
    std::shared_ptr<Window> window();

    /// Moves the virtual clock, running timers, animations and their completions on the way.
    void advance(double seconds);
    void runUntilIdle();

    // Gestures at window points.
    void tap(Point point);
    /// Moves in equal steps over the duration and lifts at the end point.
    void drag(Point from, Point to, double duration = 0.3, int steps = 10);
    void longPress(Point point, double duration = 0.8);
    /// The mouse's right button clicked at a point (a long press at once).
    void rightClick(Point point);
    /// A swipe from the left edge of the window across it, at height `y`.
    void edgeSwipe(double y, double distance, double duration = 0.3, int steps = 10);

    // Single touch steps, for gestures of one's own.
    void touchDown(Point point);
    void touchMove(Point point);
    void touchUp(Point point);
    void touchCancel();

    // The keyboard, as the window host hands it to the key window's text focus (nothing without one).
    /// Text as typed, all at once.
    void typeText(const std::string& text);
    void pressKey(EditingKey key);
    /// A key as the window host hands it to the key window (Escape, Tab, arrows, ...); whether it was taken.
    bool pressKey(KeyPress press);
    /// A view takes typed text now: the window host would have the keyboard's text on.
    bool takesText();
    /// The keyboard's focus and ring, as the window host keeps them.
    const KeyboardInput& keyboard() const { return keyboard_; }

    /// A file dropped on the window, as the desktop would hand it to the window host.
    void dropFile(const std::filesystem::path& path);

    void rotate(Orientation orientation);
    /// The window gains or loses the focus, as the desktop would tell the window host.
    void setFocused(bool focused);

    /// The window as shown now, at the device scale.
    ImagePtr render();
    /// Renders and writes a PNG, making the folder when needed.
    bool writePNG(const std::filesystem::path& path);

    /// Brings the window's frame up to date, redrawing only what changed since the last one, as the
    /// window program does each frame. The frame stays valid until the next call.
    const Image& drawFrame();
    /// Hands the last drawn frame to the window's texture: only its damage once the texture holds a frame.
    const FrameTexture& present();
    /// The compositor of `drawFrame`, for its damage and counts.
    const Compositor& compositor() const { return compositor_; }

private:
    static constexpr int kTouchId = 1;

    HostOptions options_;
    Compositor compositor_;
    std::shared_ptr<Window> fallbackWindow_;
    const Image* frame_ = nullptr;
    FrameTexture texture_;
    KeyboardInput keyboard_;
};

} // namespace kit
