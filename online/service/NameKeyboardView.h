// A player name (or a password, or a server's address) typed on keys drawn in the game's look (letters,
// digits, a space and a rubout) or on the computer's keyboard, with the text shown above the keys. In a
// name, words start with a capital and the rest is small.
#pragma once

#include "kit/views/TextInputView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
} // namespace kit

namespace velmora {

class VLButton;

class NameKeyboardView : public kit::TextInputView {
public:
    // What the entry holds, which decides what typing may add to it.
    enum class Kind {
        // The game's keys only: letters, digits and single spaces between words.
        Name,
        // Any printable character as typed on the keyboard (the game's keys type as in a name), shown
        // as dots.
        Password,
        // Printable characters of plain ASCII but the space; the game's keys type small letters.
        Address,
    };
    // The longest name, in characters.
    static constexpr std::size_t kMaximumLength = 20;
    // In bytes of UTF-8.
    static constexpr std::size_t kMaximumPasswordLength = 64;
    static constexpr std::size_t kMaximumAddressLength = 255;
    static constexpr int kColumns = 8;
    static constexpr double kKeySpacing = 6;
    static constexpr double kFieldHeight = 44;
    static constexpr double kMinimumKeyHeight = 26;
    // The rubout key's title.
    static constexpr const char* kRuboutKey = "<";
    static constexpr const char* kSpaceKey = "_";

    NameKeyboardView();

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Shown while the name is empty.
    void setPlaceholder(std::string placeholder);
    void setKind(Kind kind);
    Kind kind() const { return kind_; }
    // A secret (a password): the field shows a dot for each character, never the text.
    void setSecure(bool secure) { setKind(secure ? Kind::Password : Kind::Name); }
    bool isSecure() const { return kind_ == Kind::Password; }
    // Called after each change of the name.
    void setOnChange(std::function<void(const std::string&)> onChange) { onChange_ = std::move(onChange); }
    // The keyboard's Return and Tab keys.
    void setOnReturn(std::function<void()> onReturn) { onReturn_ = std::move(onReturn); }
    void setOnTab(std::function<void()> onTab) { onTab_ = std::move(onTab); }
    // The form's entry this keyboard types into now, which the keyboard's ring marks after a Tab.
    void setEditedEntry(std::weak_ptr<kit::View> entry) { editedEntry_ = std::move(entry); }
    std::shared_ptr<kit::View> focusRingView() const override { return editedEntry_.lock(); }

    // The computer's keyboard: what the entry's kind allows is kept, the rest left out.
    void insertText(const std::string& text) override;
    void pressEditingKey(kit::EditingKey key) override;

    // Types a key as a tap on it would ("A".."Z", "0".."9", kSpaceKey, kRuboutKey).
    void typeKey(const std::string& key);
    std::shared_ptr<VLButton> keyButton(const std::string& key) const;

    double heightForWidth(double width) const;
    // The least height the keys can still be tapped in; a frame between the two makes the keys lower.
    double minimumHeightForWidth(double width) const;
    // What a secure field shows for `count` characters.
    static std::string dots(std::size_t count);
    void refreshColors();
    void layoutSubviews() override;

protected:
    // A keyboard shown on screen is the one typed on.
    void didMoveToWindow() override;

private:
    // Adds one character of the game's keys (or the keyboard's) by the entry's rules; false when refused.
    bool addKey(const std::string& key);
    bool addTyped(const std::string& character);
    std::size_t maximumLength() const;
    void changed();
    void refreshField();
    double keySide(double width) const;
    double rowCount() const;
    double heightWithKeyHeight(double keyHeight) const;

    std::string text_;
    std::string placeholder_;
    Kind kind_ = Kind::Name;
    std::function<void(const std::string&)> onChange_;
    std::function<void()> onReturn_;
    std::function<void()> onTab_;
    std::weak_ptr<kit::View> editedEntry_;
    std::shared_ptr<kit::Label> field_;
    std::vector<std::pair<std::string, std::shared_ptr<VLButton>>> keys_;
    std::vector<std::shared_ptr<kit::Label>> keyLabels_;
};

} // namespace velmora
