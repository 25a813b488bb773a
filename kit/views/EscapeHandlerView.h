#pragma once

#include "kit/views/EscapeResponder.h"
#include "kit/views/View.h"

#include <functional>

namespace kit {

/// A plain view that answers the back keys with its handler while a touch could reach it: the way back
/// of a screen that has buttons for it but no back button.
class EscapeHandlerView : public View, public EscapeResponder {
public:
    using View::View;

    /// Run for Escape (Backspace, Alt+Left); none leaves the key to the views behind.
    void setEscapeHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    bool performEscape() override;

private:
    std::function<void()> handler_;
};

} // namespace kit
