#include "online/service/NameKeyboardView.h"

#include "core/services/Services.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLButton.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmora {

namespace {

std::vector<std::string> keyTitles() {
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
    if (key == NameKeyboardView::kSpaceKey) return "\u2423";
    if (key == NameKeyboardView::kRuboutKey) return "\u232B";
    return key;
}

bool startsWord(const std::string& text) {
    return text.empty() || text.back() == ' ';
}

} // namespace

std::string NameKeyboardView::dots(std::size_t count) {
    std::string text;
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
        key->addAction(kit::ControlEventTouchUpInside, [this, title](kit::Control&) { typeKey(title); });
        auto label = std::make_shared<kit::Label>();
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setText(shownTitle(title));
        label->setUserInteractionEnabled(false);
        if (auto font = Fonts::boldTextFontWithSize(18)) label->setFont(*font);
        key->addSubview(label);
        keyLabels_.push_back(label);
        addSubview(key);
        keys_.emplace_back(title, key);
    }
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

void NameKeyboardView::setSecure(bool secure) {
    secure_ = secure;
    refreshField();
}

void NameKeyboardView::typeKey(const std::string& key) {
    if (key == kRuboutKey) {
        if (text_.empty()) return;
        text_.pop_back();
    } else if (key == kSpaceKey) {
        // No leading, trailing-twice or double spaces: the service refuses names that are not trimmed.
        if (startsWord(text_) || text_.size() >= kMaximumLength) return;
        text_ += ' ';
    } else {
        if (key.size() != 1 || text_.size() >= kMaximumLength) return;
        const char c = key[0];
        text_ += startsWord(text_) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                   : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    refreshField();
    if (onChange_) onChange_(text_);
}

std::shared_ptr<VLButton> NameKeyboardView::keyButton(const std::string& key) const {
    for (const auto& [title, button] : keys_)
        if (title == key) return button;
    return nullptr;
}

void NameKeyboardView::refreshField() {
    auto sheet = Services::styleSheet();
    const bool empty = text_.empty();
    field_->setText(empty ? placeholder_ : secure_ ? dots(text_.size()) : text_);
    field_->setTextColor(
        (empty ? sheet->secondaryTextColor() : sheet->textColor()).value_or(kit::Color::black()));
}

void NameKeyboardView::refreshColors() {
    auto sheet = Services::styleSheet();
    for (const auto& [title, key] : keys_)
        key->refreshColors();
    for (const auto& label : keyLabels_)
        label->setTextColor(sheet->textColor().value_or(kit::Color::black()));
    refreshField();
}

double NameKeyboardView::keySide(double width) const {
    return std::floor((width - (kColumns - 1) * kKeySpacing) / kColumns);
}

double NameKeyboardView::heightForWidth(double width) const {
    const auto rows = static_cast<double>((keys_.size() + kColumns - 1) / kColumns);
    const double keyHeight = std::min(44.0, keySide(width));
    return kFieldHeight + kKeySpacing + rows * keyHeight + (rows - 1) * kKeySpacing;
}

void NameKeyboardView::layoutSubviews() {
    const double width = bounds().size.width;
    const double side = keySide(width);
    const double keyHeight = std::min(44.0, side);
    field_->setFrame({0, 0, width, kFieldHeight});
    const double rowWidth = kColumns * side + (kColumns - 1) * kKeySpacing;
    const double left = std::round((width - rowWidth) / 2);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const auto column = static_cast<double>(i % kColumns);
        const auto row = static_cast<double>(i / kColumns);
        keys_[i].second->setFrame({left + column * (side + kKeySpacing),
                                   kFieldHeight + kKeySpacing + row * (keyHeight + kKeySpacing), side,
                                   keyHeight});
        keyLabels_[i]->setFrame({0, 0, side, keyHeight});
    }
}

} // namespace velmora
