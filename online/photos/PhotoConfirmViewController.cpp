/*
 * Asks the player to confirm a chosen picture: a column shows the preview in the avatar, a
 * message, use and cancel buttons and an error line. Use sends the picture file to the match
 * service; once it is accepted the screen is dismissed and then the confirmation is called, while
 * a refusal shows its text and leaves the screen open. Button actions and the service's answer
 * hold the controller weakly, so an answer arriving after it is gone is dropped.
 */
#include "online/photos/PhotoConfirmViewController.h"

#include "kit/gamekit/MatchService.h"
#include "kit/views/Label.h"
#include "online/photos/PhotoAvatarView.h"
#include "online/service/ServiceErrorText.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"

namespace velmora {

PhotoConfirmViewController::PhotoConfirmViewController(std::shared_ptr<kit::MatchService> service,
                                                       kit::Data pictureFile, kit::ImagePtr preview,
                                                       std::string initials, Confirmed confirmed)
    : service_(std::move(service))
    , pictureFile_(std::move(pictureFile))
    , preview_(std::move(preview))
    , initials_(std::move(initials))
    , confirmed_(std::move(confirmed)) {
    setTitleKey("online_photo_confirm");
}

std::weak_ptr<PhotoConfirmViewController> PhotoConfirmViewController::weakSelf() {
    // Needs the controller to be owned by a shared pointer already, as shared_from_this requires.
    return std::static_pointer_cast<PhotoConfirmViewController>(shared_from_this());
}

void PhotoConfirmViewController::buildColumn() {
    avatarView_ = std::make_shared<PhotoAvatarView>();
    avatarView_->setInitials(initials_);
    avatarView_->setPhoto(preview_);
    messageLabel_ = makeLabel(16, false);
    errorLabel_ = makeLabel(14, true);
    auto weak = weakSelf();
    useButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->confirm();
    });
    useButton_->setIconImage(Icons::tintedIconNamed("selected-icon"));
    cancelButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->dismiss();
    });
    cancelButton_->setIconImage(Icons::tintedIconNamed("cancel-icon"));
}

std::vector<ServiceViewController::ColumnItem> PhotoConfirmViewController::column() const {
    return {{avatarView_, 16}, {messageLabel_, 24}, {useButton_, 12}, {cancelButton_, 16}, {errorLabel_, 16}};
}

double PhotoConfirmViewController::heightOfViewInWidth(const kit::View& view, double width) const {
    if (&view == avatarView_.get()) return PhotoAvatarView::rowHeight();
    return ServiceViewController::heightOfViewInWidth(view, width);
}

void PhotoConfirmViewController::refreshTexts() {
    ServiceViewController::refreshTexts();
    // Texts and colours may be refreshed before the column is built; a missing label or avatar
    // means the views are not there yet.
    if (!messageLabel_) return;
    messageLabel_->setText(localized("online_photo_confirm_message"));
    useButton_->setTitle(localized("online_photo_use"));
    cancelButton_->setTitle(localized("online_photo_cancel"));
    relayoutColumn();
}

void PhotoConfirmViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (!avatarView_) return;
    avatarView_->refreshColors();
    useButton_->refreshColors();
    cancelButton_->refreshColors();
}

void PhotoConfirmViewController::confirm() {
    // A second tap while the upload runs is ignored, so only one send is out at a time.
    if (useButton_->isLoading()) return;
    useButton_->setLoading(true);
    // Clears the last refusal's text before trying again.
    errorLabel_->setText({});
    auto weak = weakSelf();
    service_->setPhoto(pictureFile_, [weak](std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->confirmAnswered(error);
    });
}

void PhotoConfirmViewController::confirmAnswered(const std::optional<kit::Error>& error) {
    useButton_->setLoading(false);
    if (error) {
        errorLabel_->setText(ServiceErrorText::textForError(*error));
        relayoutColumn();
        return;
    }
    // The confirmation is moved out before dismissing, so it is held locally and called at most
    // once.
    auto confirmed = std::move(confirmed_);
    dismiss();
    if (confirmed) confirmed();
}

} // namespace velmora
