#pragma once

namespace kit {

/// A view that answers the Escape key (and the back keys). The window's keyboard input asks the
/// shown views front to back; the first that takes the key ends the search.
class EscapeResponder {
public:
    virtual ~EscapeResponder() = default;
    /// True when the view took the key.
    virtual bool performEscape() = 0;
};

} // namespace kit
