#pragma once

#include "kit/views/KeyPress.h"

#include <memory>
#include <vector>

namespace kit {

class Control;
class Layer;
class TextInputView;
class View;
class Window;

/// The keyboard outside typed text, for people without a touch screen. The window's text focus keeps
/// every key but Escape for itself (the editing keys edit). Escape always, and otherwise Backspace and
/// Alt+Left go back (the frontmost `EscapeResponder` that takes it); Tab and the arrow keys move a
/// focus between the controls a touch could reach now, a ring shows where it is, and Return or Space
/// press the control under it. Tab in a text focus moves between its entries, and the ring marks the
/// one being edited. The ring stays inside the window. The window host owns one and hands it the key
/// window's keys.
class KeyboardInput {
public:
    KeyboardInput();
    ~KeyboardInput();
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    /// False when nothing took the key.
    bool pressKey(Window& window, const KeyPress& press);

    /// The focused control while a touch could still reach it.
    std::shared_ptr<Control> focusedControl() const;
    /// The ring follows the focused control; the host calls it before each frame.
    void placeRing(Window& window);
    const std::shared_ptr<Layer>& ring() const { return ring_; }

    /// Whether a touch at the view's centre would land on it (in a window, shown, enabled, uncovered).
    static bool isReachable(const View& view);

private:
    static bool performEscape(Window& window);
    static std::vector<std::shared_ptr<Control>> reachableControls(Window& window);
    void moveInOrder(Window& window, bool backwards);
    void moveTowards(Window& window, Key arrow);
    bool pressFocused();
    void focus(Window& window, const std::shared_ptr<Control>& control);

    /// The view the ring marks now: the focused control, else the text focus's entry after a Tab.
    std::shared_ptr<View> ringTarget(Window& window) const;

    std::weak_ptr<Control> focused_;
    std::weak_ptr<TextInputView> tabbedText_;
    std::shared_ptr<Layer> ring_;
};

} // namespace kit
