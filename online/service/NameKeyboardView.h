// A player name (or a password) typed on keys drawn in the game's look: letters, digits, a space and a
// rubout, with the name shown above them. Words start with a capital, the rest is small.
#pragma once

#include "kit/views/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
} // namespace kit

namespace velmora {

class VLButton;

class NameKeyboardView : public kit::View {
public:
    static constexpr std::size_t kMaximumLength = 20;
    static constexpr int kColumns = 8;
    static constexpr double kKeySpacing = 6;
    static constexpr double kFieldHeight = 44;
    // The rubout key's title.
    static constexpr const char* kRuboutKey = "<";
    static constexpr const char* kSpaceKey = "_";

    NameKeyboardView();

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Shown while the name is empty.
    void setPlaceholder(std::string placeholder);
    // A secret (a password): the field shows a dot for each character, never the text.
    void setSecure(bool secure);
    bool isSecure() const { return secure_; }
    // Called after each change of the name.
    void setOnChange(std::function<void(const std::string&)> onChange) { onChange_ = std::move(onChange); }

    // Types a key as a tap on it would ("A".."Z", "0".."9", kSpaceKey, kRuboutKey).
    void typeKey(const std::string& key);
    std::shared_ptr<VLButton> keyButton(const std::string& key) const;

    double heightForWidth(double width) const;
    // What a secure field shows for `count` characters.
    static std::string dots(std::size_t count);
    void refreshColors();
    void layoutSubviews() override;

private:
    void refreshField();
    double keySide(double width) const;

    std::string text_;
    std::string placeholder_;
    bool secure_ = false;
    std::function<void(const std::string&)> onChange_;
    std::shared_ptr<kit::Label> field_;
    std::vector<std::pair<std::string, std::shared_ptr<VLButton>>> keys_;
    std::vector<std::shared_ptr<kit::Label>> keyLabels_;
};

} // namespace velmora
