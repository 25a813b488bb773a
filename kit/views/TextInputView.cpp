/*
 * Claims a window's text focus for a text input view and tests, by pointer, whether it holds it.
 */
#include "kit/views/TextInputView.h"

#include "kit/views/Window.h"

namespace kit {

void TextInputView::becomeTextFocus() {
    if (Window* w = window()) w->setTextFocus(std::static_pointer_cast<TextInputView>(shared_from_this()));
}

bool TextInputView::isTextFocus() const {
    const Window* w = window();
    return w && w->textFocus().get() == this;
}

} // namespace kit
