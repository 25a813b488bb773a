#pragma once

#include "kit/views/Button.h"
#include "kit/views/EscapeResponder.h"

namespace kit {

/// The button that leaves its screen: the Escape key presses it too, while a touch could reach it.
class BackButton : public Button, public EscapeResponder {
public:
    using Button::Button;

    bool performEscape() override;
};

} // namespace kit
