/*
 * Builds the signed-in section: a centred label with the player's name above two small full-width
 * buttons, sign out and switch account, each running the callback given to the constructor. The
 * constructor sets the view's height to height() before any layout, and layoutSubviews stacks the
 * buttons with the same spacing and button heights that height() adds up, so the two must change
 * together. Texts and colours are set at construction and again on each refreshTexts or
 * refreshColors call.
 */
#include "online/service/AccountSectionView.h"

#include "core/services/Localization.h"
#include "core/services/TextFormat.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

namespace velmora {

namespace {

// The callback is moved into the tap handler, and an empty std::function is skipped instead of
// being called, so a button without an action does nothing.
std::shared_ptr<VLIconButton> smallButton(std::function<void()> action) {
    auto button = std::make_shared<VLIconButton>();
    button->setSize(VLIconButtonSizeSmall);
    button->addAction(kit::ControlEventTouchUpInside, [action = std::move(action)](kit::Control&) {
        if (action) action();
    });
    return button;
}

} // namespace

AccountSectionView::AccountSectionView(std::string playerName, std::function<void()> signOut,
                                       std::function<void()> switchAccount)
    : playerName_(std::move(playerName)) {
    nameLabel_ = std::make_shared<kit::Label>();
    nameLabel_->setTextAlignment(kit::TextAlignment::Center);
    // When the text font cannot be had, the label keeps its default font.
    if (auto font = Fonts::textFontWithSize(14)) nameLabel_->setFont(*font);
    signOutButton_ = smallButton(std::move(signOut));
    switchAccountButton_ = smallButton(std::move(switchAccount));
    addSubview(nameLabel_);
    addSubview(signOutButton_);
    addSubview(switchAccountButton_);
    // The width stays 0 for the parent to set; only the height is fixed here.
    setFrame({0, 0, 0, height()});
    refreshTexts();
    refreshColors();
}

double AccountSectionView::height() {
    // The name row plus, for each of the two buttons, one spacing and one button height: a small
    // button of height h gives 24 + 2 × (8 + h).
    return kNameHeight + 2 * (kButtonSpacing + VLIconButton::defaultHeight(VLIconButtonSizeSmall));
}

void AccountSectionView::refreshTexts() {
    auto& localization = Localization::sharedInstance();
    // The localized format gets the player's name as its only value.
    nameLabel_->setText(TextFormat::fill(localization.localizedString("online_signed_in_as"), {playerName_}));
    signOutButton_->setTitle(localization.localizedString("online_sign_out"));
    switchAccountButton_->setTitle(localization.localizedString("online_switch_account"));
}

void AccountSectionView::refreshColors() {
    auto sheet = StyleSheet::sharedInstance();
    // Black is used when the style sheet has no secondary text colour.
    nameLabel_->setTextColor(sheet->secondaryTextColor().value_or(kit::Color::black()));
    signOutButton_->refreshColors();
    switchAccountButton_->refreshColors();
}

// The buttons one under the other, the column's width each, so every language's title has room.
void AccountSectionView::layoutSubviews() {
    const double width = bounds().size.width;
    const double buttonHeight = VLIconButton::defaultHeight(VLIconButtonSizeSmall);
    nameLabel_->setFrame({0, 0, width, kNameHeight});
    double y = kNameHeight;
    // The spacing comes before each button, so the stack ends flush with the second button's
    // bottom, exactly at height().
    for (const auto& button : {signOutButton_, switchAccountButton_}) {
        y += kButtonSpacing;
        button->setFrame({0, y, width, buttonHeight});
        y += buttonHeight;
    }
}

} // namespace velmora
