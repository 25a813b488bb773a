/*
 * Shows a pending friend request: a label of up to two lines with the sender's alias on the left
 * and a small accept button of width kAcceptWidth on the right, whose tap calls the accept
 * callback. The row is the small button's height plus 8, so the centred button has 4 points above
 * and below it.
 */
#include "online/service/FriendRequestRowView.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/TextFormat.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

namespace velmora {

FriendRequestRowView::FriendRequestRowView(std::string senderID, std::string senderAlias,
                                           std::function<void()> accept)
    : senderID_(std::move(senderID))
    , senderAlias_(std::move(senderAlias)) {
    nameLabel_ = std::make_shared<kit::Label>();
    nameLabel_->setNumberOfLines(2);
    if (auto font = Fonts::textFontWithSize(15)) nameLabel_->setFont(*font);
    acceptButton_ = std::make_shared<VLIconButton>();
    acceptButton_->setSize(VLIconButtonSizeSmall);
    // The callback is copied into the handler; an empty one is skipped instead of being called.
    acceptButton_->addAction(kit::ControlEventTouchUpInside, [accept](kit::Control&) {
        if (accept) accept();
    });
    addSubview(nameLabel_);
    addSubview(acceptButton_);
    setFrame({0, 0, 0, height()});
    refreshTexts();
    refreshColors();
}

double FriendRequestRowView::height() {
    return VLIconButton::defaultHeight(VLIconButtonSizeSmall) + 8;
}

void FriendRequestRowView::refreshTexts() {
    auto& localization = Localization::sharedInstance();
    nameLabel_->setText(
        TextFormat::fill(localization.localizedString("online_friend_request_from"), {senderAlias_}));
    acceptButton_->setTitle(localization.localizedString("online_accept"));
}

void FriendRequestRowView::refreshColors() {
    nameLabel_->setTextColor(StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black()));
    acceptButton_->refreshColors();
}

void FriendRequestRowView::layoutSubviews() {
    const auto box = bounds().size;
    const double buttonHeight = VLIconButton::defaultHeight(VLIconButtonSizeSmall);
    // The label takes what the button and a 12-point gap leave: in a 320-wide row it spans x 4 to
    // 192, 8 points short of the button at 200.
    nameLabel_->setFrame({4, 0, box.width - kAcceptWidth - 12, box.height});
    // Centred vertically; at the row's own height() this leaves 4 points above and below.
    acceptButton_->setFrame(
        {box.width - kAcceptWidth, (box.height - buttonHeight) / 2, kAcceptWidth, buttonHeight});
}

} // namespace velmora
