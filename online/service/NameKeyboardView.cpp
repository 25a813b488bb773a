/*
 * Builds an eight-column grid of buttons (letters, digits, space and rubout) under a centred
 * field, and turns taps and typed text into edits of one string. Taps go through typeKey and
 * keyboard text goes through insertText and addTyped. Both apply the entry's kind, using addKey
 * for names and for the game's keys, and both finish in changed, which redraws the field and
 * reports the text. The field shows the placeholder when the text is empty, dots for a password
 * and the text otherwise. keySide and rowCount serve both the height queries and layoutSubviews,
 * so the heights a parent asks for match the frames placed.
 */
#include "online/service/NameKeyboardView.h"

#include "core/services/Services.h"
#include "kit/views/Label.h"
#include "online/service/TypedText.h"
#include "ui/buttons/VLButton.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmora {

namespace {

std::vector<std::string> keyTitles() {
    // 38 keys in all (A to Z, 0 to 9, space and rubout), which fill five rows of eight with six
    // keys in the last.
    std::vector<std::string> titles;
    for (char c = 'A'; c <= 'Z'; ++c)
        titles.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        titles.emplace_back(1, c);
    titles.emplace_back(NameKeyboardView::kSpaceKey);
    titles.emplace_back(NameKeyboardView::kRuboutKey);
    return titles;
}

std::string shownTitle(const std::string& key) {
    // The space and rubout keys show a symbol instead of their internal titles.
    if (key == NameKeyboardView::kSpaceKey) return "\u2423";
    if (key == NameKeyboardView::kRuboutKey) return "\u232B";
    return key;
}

bool startsWord(const std::string& text) {
    // True at the start of a word, meaning empty text or a trailing space; addKey capitalises here
    // and refuses a space here.
    return text.empty() || text.back() == ' ';
}

bool isAsciiLetterOrDigit(const std::string& character) {
    // Accepts one byte that std::isalnum accepts; the cast keeps bytes above 127 from reaching
    // isalnum as negative values.
    return character.size() == 1 && std::isalnum(static_cast<unsigned char>(character[0]));
}

// What an address may hold: URLs are plain ASCII, and a space never belongs in one.
bool isAddressCharacter(const std::string& character) {
    return character.size() == 1 && character[0] > ' ' && character[0] < 0x7F;
}

} // namespace

std::string NameKeyboardView::dots(std::size_t count) {
    std::string text;
    // One bullet per character; each bullet takes several bytes of UTF-8, so the result is longer
    // in bytes than count.
    for (std::size_t i = 0; i < count; ++i)
        text += "\u2022";
    return text;
}

NameKeyboardView::NameKeyboardView() {
    field_ = std::make_shared<kit::Label>();
    field_->setTextAlignment(kit::TextAlignment::Center);
    if (auto font = Fonts::titleFontWithSize(26)) field_->setFont(*font);
    addSubview(field_);
    for (const auto& title : keyTitles()) {
        auto key = std::make_shared<VLButton>();
        key->setExclusiveTouch(true);
        // Each key types its own title, captured by value.
        key->addAction(kit::ControlEventTouchUpInside, [this, title](kit::Control&) { typeKey(title); });
        auto label = std::make_shared<kit::Label>();
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setText(shownTitle(title));
        // The label ignores touches so taps reach the button beneath it.
        label->setUserInteractionEnabled(false);
        if (auto font = Fonts::boldTextFontWithSize(18)) label->setFont(*font);
        key->addSubview(label);
        keyLabels_.push_back(label);
        addSubview(key);
        keys_.emplace_back(title, key);
    }
    // Colours and field text are set here once, before any setter runs.
    refreshColors();
    refreshField();
}

void NameKeyboardView::setText(std::string text) {
    text_ = std::move(text);
    refreshField();
}

void NameKeyboardView::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    refreshField();
}

void NameKeyboardView::setKind(Kind kind) {
    kind_ = kind;
    // Addresses take no spaces, so the space key is disabled; text already entered is not checked
    // again.
    if (auto space = keyButton(kSpaceKey)) space->setEnabled(kind != Kind::Address);
    refreshField();
}

void NameKeyboardView::didMoveToWindow() {
    if (window()) becomeTextFocus();
}

std::size_t NameKeyboardView::maximumLength() const {
    switch (kind_) {
    case Kind::Name:
        return kMaximumLength;
    case Kind::Password:
        return kMaximumPasswordLength;
    case Kind::Address:
        return kMaximumAddressLength;
    }
    // Reached only for a value outside the enum.
    return kMaximumLength;
}

void NameKeyboardView::typeKey(const std::string& key) {
    if (key == kRuboutKey) {
        // Rubout on empty text changes nothing and reports nothing.
        if (text_.empty()) return;
        TypedText::removeLastCharacter(text_);
    } else if (!addKey(key)) {
        return;
    }
    changed();
}

bool NameKeyboardView::addKey(const std::string& key) {
    // Lengths are counted in bytes; every character allowed in a name is one byte, so for names
    // this is also the character count.
    if (text_.size() >= maximumLength()) return false;
    if (key == kSpaceKey) {
        // No leading, trailing-twice or double spaces: the service refuses names that are not trimmed.
        if (kind_ == Kind::Address || startsWord(text_)) return false;
        text_ += ' ';
        return true;
    }
    if (!isAsciiLetterOrDigit(key)) return false;
    const auto c = static_cast<unsigned char>(key[0]);
    // Outside addresses, a word's first character is upper case and the rest lower: tapping J, O,
    // space, D gives "Jo D". Addresses are always lower case.
    text_ += kind_ != Kind::Address && startsWord(text_) ? static_cast<char>(std::toupper(c))
                                                         : static_cast<char>(std::tolower(c));
    return true;
}

bool NameKeyboardView::addTyped(const std::string& character) {
    switch (kind_) {
    case Kind::Name:
        // Names accept typed characters only as the game's keys would type them, so a typed "a" at
        // a word's start becomes "A".
        if (character == " ") return addKey(kSpaceKey);
        return isAsciiLetterOrDigit(character) && addKey(character);
    case Kind::Password:
        if (!TypedText::isPrintable(character)) return false;
        break;
    case Kind::Address:
        if (!isAddressCharacter(character)) return false;
        break;
    }
    // Checked in bytes before appending, so a multi-byte character that would cross the limit is
    // refused whole: at 63 of 64 bytes, a two-byte character is dropped.
    if (text_.size() + character.size() > maximumLength()) return false;
    text_ += character;
    return true;
}

void NameKeyboardView::insertText(const std::string& text) {
    bool added = false;
    for (const auto& character : TypedText::characters(text))
        added = addTyped(character) || added;
    if (added) changed();
}

void NameKeyboardView::pressEditingKey(kit::EditingKey key) {
    switch (key) {
    case kit::EditingKey::Backspace:
        // Backspace does exactly what the rubout key does.
        typeKey(kRuboutKey);
        break;
    case kit::EditingKey::Return:
        if (onReturn_) onReturn_();
        break;
    case kit::EditingKey::Tab:
        if (onTab_) onTab_();
        break;
    }
}

void NameKeyboardView::changed() {
    refreshField();
    // The field is redrawn before the callback runs, so the new text is already on screen when the
    // callback sees it.
    if (onChange_) onChange_(text_);
}

std::shared_ptr<VLButton> NameKeyboardView::keyButton(const std::string& key) const {
    for (const auto& [title, button] : keys_)
        if (title == key) return button;
    // Null for a title that no key has.
    return nullptr;
}

void NameKeyboardView::refreshField() {
    auto sheet = StyleSheet::sharedInstance();
    const bool empty = text_.empty();
    // Dots count characters, not bytes, so a multi-byte password character shows one dot.
    field_->setText(empty ? placeholder_ : isSecure() ? dots(TypedText::characterCount(text_)) : text_);
    field_->setTextColor(
        (empty ? sheet->secondaryTextColor() : sheet->textColor()).value_or(kit::Color::black()));
}

void NameKeyboardView::refreshColors() {
    auto sheet = StyleSheet::sharedInstance();
    for (const auto& [title, key] : keys_)
        key->refreshColors();
    for (const auto& label : keyLabels_)
        label->setTextColor(sheet->textColor().value_or(kit::Color::black()));
    refreshField();
}

double NameKeyboardView::keySide(double width) const {
    // Eight columns with seven 6-point gaps, rounded down: width 320 gives (320 - 42) / 8 = 34.75,
    // so 34.
    return std::floor((width - (kColumns - 1) * kKeySpacing) / kColumns);
}

double NameKeyboardView::rowCount() const {
    // Rounds up: 38 keys in rows of 8 make 5 rows.
    return static_cast<double>((keys_.size() + kColumns - 1) / kColumns);
}

double NameKeyboardView::heightWithKeyHeight(double keyHeight) const {
    // Field, one gap, the key rows and the gaps between them: with 34-point keys, 44 + 6 + 5 × 34
    // + 4 × 6 = 244.
    return kFieldHeight + kKeySpacing + rowCount() * keyHeight + (rowCount() - 1) * kKeySpacing;
}

double NameKeyboardView::heightForWidth(double width) const {
    // Keys as tall as they are wide, up to 44 points.
    return heightWithKeyHeight(std::min(44.0, keySide(width)));
}

double NameKeyboardView::minimumHeightForWidth(double width) const {
    // Keys 26 points high, or lower when the keys are narrower than that: at width 320 this gives
    // 44 + 6 + 130 + 24 = 204.
    return heightWithKeyHeight(std::min(kMinimumKeyHeight, keySide(width)));
}

void NameKeyboardView::layoutSubviews() {
    const double width = bounds().size.width;
    const double side = keySide(width);
    const double fitted = std::floor(
        (bounds().size.height - kFieldHeight - kKeySpacing - (rowCount() - 1) * kKeySpacing) / rowCount());
    // The fitted height is held between min(26, side) and min(44, side). At width 320, a height of
    // 204 fits 26-point keys and 244 fits 34-point keys. Anything below 204 still gets 26-point
    // keys, which run past the bounds.
    const double keyHeight = std::max(std::min(kMinimumKeyHeight, side), std::min({44.0, side, fitted}));
    field_->setFrame({0, 0, width, kFieldHeight});
    const double rowWidth = kColumns * side + (kColumns - 1) * kKeySpacing;
    // Rows are centred: at width 320 a row is 8 × 34 + 42 = 314 wide, so the keys start 3 points
    // in.
    const double left = std::round((width - rowWidth) / 2);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const auto column = static_cast<double>(i % kColumns);
        const auto row = static_cast<double>(i / kColumns);
        keys_[i].second->setFrame({left + column * (side + kKeySpacing),
                                   kFieldHeight + kKeySpacing + row * (keyHeight + kKeySpacing), side,
                                   keyHeight});
        // Each key's label fills the key, in the key's own coordinates.
        keyLabels_[i]->setFrame({0, 0, side, keyHeight});
    }
}

} // namespace velmora
