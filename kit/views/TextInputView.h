#pragma once

#include "kit/views/View.h"

#include <memory>
#include <string>

namespace kit {

/// The keys that edit typed text instead of typing it.
enum class EditingKey { Backspace, Return, Tab };

/// A view that takes the text typed on the computer's keyboard while it is its window's text focus.
class TextInputView : public View {
public:
    using View::View;

    /// Text as the keyboard typed it: UTF-8, one or more characters, never a control character.
    virtual void insertText(const std::string& text) = 0;
    virtual void pressEditingKey(EditingKey key) = 0;
    /// What the keyboard's focus ring marks once Tab has gone to this view: the entry it is editing now
    /// (a form of several entries moves between them with Tab); none, no ring.
    virtual std::shared_ptr<View> focusRingView() const { return nullptr; }

    /// Takes the text focus of the window it is in; nothing while it is in none.
    void becomeTextFocus();
    bool isTextFocus() const;
};

} // namespace kit
