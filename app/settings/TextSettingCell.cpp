/*
 * A settings row of centred, wrapping text whose title is parsed with the tutorial markup, in a
 * font of size 18 on tablets and 14 elsewhere. The label is refreshed whenever the type is set or
 * the cell is reused. The static height measures the same marked-up text at the row's width minus
 * both side insets, so measurement and layout agree.
 */
#include "app/settings/TextSettingCell.h"

#include "app/settings/TextHeight.h"
#include "core/services/Services.h"
#include "kit/views/Label.h"
#include "tutorial/bubble/TutorialMarkup.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

namespace velmora {

namespace {

constexpr double kSideInset = 12;

} // namespace

TextSettingCell::TextSettingCell()
    : SettingCell(kReuseIdentifier)
    , titleLabel_(std::make_shared<kit::Label>()) {
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    // If the font cannot be made, the label keeps its default font, and the height is then
    // measured with no font as well.
    if (auto font = Fonts::textFontWithSize(fontSize())) titleLabel_->setFont(*font);
    contentView()->addSubview(titleLabel_);
}

double TextSettingCell::fontSize() {
    return ScreenTraits::isTablet() ? 18 : 14;
}

double TextSettingCell::heightWithTitleConstraintsToWidth(const std::string& title, double width) {
    // Measured as shown: the marks of the markup take no room.
    auto text = TutorialMarkup::attributedStringWithTutorialText(title, fontSize());
    // Example: a table 320 wide measures at 320 − 2 × 12 = 296, the label's own width.
    return TextHeight::heightOfTextInWidth(text ? text->string() : std::string(),
                                           Fonts::textFontWithSize(fontSize()), width - 2 * kSideInset);
}

void TextSettingCell::setSettingType(SettingType type) {
    SettingCell::setSettingType(type);
    refreshText();
}

void TextSettingCell::prepareForReuse() {
    SettingCell::prepareForReuse();
    refreshText();
}

void TextSettingCell::refreshText() {
    // Falls back to grey 0.4 when the style sheet has no secondary text colour.
    titleLabel_->setTextColor(StyleSheet::sharedInstance()->secondaryTextColor().value_or(kit::Color::gray(0.4)));
    // The row's title is written in the tutorial's markup (a translator's name in bold, say).
    titleLabel_->setAttributedText(
        TutorialMarkup::attributedStringWithTutorialText(Setting::titleForType(settingType()).value_or(""), fontSize()));
}

void TextSettingCell::layoutSubviews() {
    SettingCell::layoutSubviews();
    const kit::Size box = bounds().size;
    titleLabel_->setFrame({kSideInset, 0, box.width - 2 * kSideInset, box.height});
}

} // namespace velmora
