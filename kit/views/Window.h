#pragma once

#include <memory>

#include "kit/views/DeviceProfile.h"
#include "kit/views/TouchDispatcher.h"
#include "kit/views/View.h"

namespace kit {

class TextInputView;
class ViewController;

/// The top of the view tree: covers the screen, receives the host's touches and turns with the
/// interface. One window is the key window, the one the host shows and feeds.
class Window : public View {
public:
    /// Posted on the default centre before and after the window turns; the user information holds
    /// "orientation" (the new one, as an integer of `Orientation`) and "duration" (seconds).
    static constexpr const char* kWillRotateNotification = "WindowWillRotateNotification";
    static constexpr const char* kDidRotateNotification = "WindowDidRotateNotification";

    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    Window* asWindow() override { return this; }

    /// Makes this the window that the host shows and sends touches to.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();

    /// The view filling the window under everything else (the screens' container).
    const std::shared_ptr<View>& rootView() const { return rootView_; }
    void setRootView(std::shared_ptr<View> view);

    /// The screen whose view is the root view. Setting it swaps the views at once, with the
    /// appearance calls (will, then did) to the screen leaving and the screen arriving.
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    TouchDispatcher& touchDispatcher() { return dispatcher_; }

    /// Turns the interface: the screen's orientation and the window's size change, the views lay
    /// themselves out, and observers hear about it before and after.
    void rotateTo(Orientation orientation, double duration = 0.3);

    /// A turn of the mouse wheel over a point: the nearest scroll view under it that can move along
    /// the turn takes the delta (points, positive towards the content's end). False when none did.
    bool scrollWheel(Point location, Point delta);

    /// Runs the pending layout of the whole tree; the host calls it before each frame.
    void updateIfNeeded();

    /// The view that takes typed text: the last one given, while it is still in this window and shown.
    /// The host takes text from the keyboard only while there is one.
    std::shared_ptr<TextInputView> textFocus() const;
    void setTextFocus(const std::shared_ptr<TextInputView>& view);

private:
    std::weak_ptr<TextInputView> textFocus_;
    std::shared_ptr<View> rootView_;
    std::shared_ptr<ViewController> rootViewController_;
    TouchDispatcher dispatcher_;
};

using WindowPtr = std::shared_ptr<Window>;

} // namespace kit
