#pragma once

namespace kit {

/// The keys the window acts on outside typed text.
enum class Key { Escape, Backspace, Return, Space, Tab, Left, Right, Up, Down };

/// One key going down, with the modifiers held at that moment.
struct KeyPress {
    Key key;
    bool shift = false;
    bool alt = false;
    /// The key is held and the keyboard repeats it.
    bool repeat = false;
};

} // namespace kit
