#include "online/service/SignInViewController.h"

#include "core/services/TextFormat.h"
#include "kit/gamekit/MatchService.h"
#include "kit/views/Label.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/ServiceErrorText.h"
#include "ui/buttons/VLIconButton.h"

#include <filesystem>

namespace velmora {

SignInViewController::SignInViewController(std::shared_ptr<kit::MatchService> service)
    : service_(std::move(service)) {
    setTitleKey("online_title");
}

void SignInViewController::buildColumn() {
    messageLabel_ = makeLabel(16, false);
    nameKeyboard_ = std::make_shared<NameKeyboardView>();
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    nameKeyboard_->setOnChange([weak](const std::string&) {
        if (auto self = weak.lock()) {
            self->errorLabel_->setText({});
            self->refreshSignInButton();
            self->relayoutColumn();
        }
    });
    errorLabel_ = makeLabel(14, true);
    signInButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->signIn();
    });
    locationLabel_ = makeLabel(12, true);
    refreshSignInButton();
}

std::vector<ServiceViewController::ColumnItem> SignInViewController::column() const {
    return {{messageLabel_, 16},
            {nameKeyboard_, 12},
            {errorLabel_, 12},
            {signInButton_, 24},
            {locationLabel_, 8}};
}

double SignInViewController::heightOfViewInWidth(const kit::View& view, double width) const {
    if (&view == nameKeyboard_.get()) return nameKeyboard_->heightForWidth(width);
    return ServiceViewController::heightOfViewInWidth(view, width);
}

void SignInViewController::refreshTexts() {
    ServiceViewController::refreshTexts();
    if (!messageLabel_) return;
    messageLabel_->setText(localized("online_choose_name"));
    nameKeyboard_->setPlaceholder(localized("online_name_placeholder"));
    signInButton_->setTitle(localized("online_sign_in"));
    // The file's name tells local profiles apart without the noise of its whole path.
    const auto location = std::filesystem::path(service_->location()).filename().string();
    locationLabel_->setText(location.empty() ? std::string()
                                             : TextFormat::fill(localized("online_location"), {location}));
    relayoutColumn();
}

void SignInViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (nameKeyboard_) nameKeyboard_->refreshColors();
    if (signInButton_) signInButton_->refreshColors();
}

void SignInViewController::refreshSignInButton() {
    signInButton_->setEnabled(!nameKeyboard_->text().empty() && !signInButton_->isLoading());
}

void SignInViewController::signIn() {
    const std::string name = nameKeyboard_->text();
    if (name.empty() || signInButton_->isLoading()) return;
    signInButton_->setLoading(true);
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    service_->signInWithPlayerName(name, [weak](std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->signInAnswered(error);
    });
}

void SignInViewController::signInAnswered(const std::optional<kit::Error>& error) {
    signInButton_->setLoading(false);
    refreshSignInButton();
    if (error) {
        errorLabel_->setText(ServiceErrorText::textForError(*error));
        relayoutColumn();
        return;
    }
    // Signed in: the screen's work is done.
    VLViewController::dismiss();
}

void SignInViewController::dismiss() {
    service_->cancelSignIn();
    VLViewController::dismiss();
}

} // namespace velmora
