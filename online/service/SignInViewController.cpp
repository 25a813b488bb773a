#include "online/service/SignInViewController.h"

#include "core/services/TextFormat.h"
#include "kit/gamekit/MatchService.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/views/Label.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/ServiceErrorText.h"
#include "ui/buttons/VLIconButton.h"

#include <filesystem>

namespace velmora {

SignInViewController::SignInViewController(std::shared_ptr<kit::MatchService> service)
    : service_(std::move(service))
    , asksForAccount_(service_->signInKind() == kit::SignInKind::Account) {
    setTitleKey("online_title");
}

void SignInViewController::buildColumn() {
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    auto act = [weak](void (SignInViewController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    messageLabel_ = makeLabel(16, false);
    nameKeyboard_ = std::make_shared<NameKeyboardView>();
    nameKeyboard_->setOnChange([weak](const std::string& text) {
        if (auto self = weak.lock()) self->typed(text);
    });
    errorLabel_ = makeLabel(14, true);
    signInButton_ = makeButton(act(&SignInViewController::signIn));
    locationLabel_ = makeLabel(12, true);
    if (asksForAccount_) {
        accountButton_ = makeButton([weak] {
            if (auto self = weak.lock()) self->editPassword(false);
        });
        passwordButton_ = makeButton([weak] {
            if (auto self = weak.lock()) self->editPassword(true);
        });
        createAccountButton_ = makeButton(act(&SignInViewController::createAccount));
        refreshEntries();
    }
    refreshSignInButton();
}

std::vector<ServiceViewController::ColumnItem> SignInViewController::column() const {
    if (asksForAccount_)
        return {{messageLabel_, 16}, {accountButton_, 8}, {passwordButton_, 12},      {nameKeyboard_, 12},
                {errorLabel_, 12},   {signInButton_, 12}, {createAccountButton_, 24}, {locationLabel_, 8}};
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
    signInButton_->setTitle(localized("online_sign_in"));
    if (asksForAccount_) {
        messageLabel_->setText(localized("online_account_message"));
        createAccountButton_->setTitle(localized("online_create_account"));
        refreshEntries();
    } else {
        messageLabel_->setText(localized("online_choose_name"));
        nameKeyboard_->setPlaceholder(localized("online_name_placeholder"));
    }
    // A server is known by its address; a file by its name, without the noise of its whole path.
    const auto location = asksForAccount_ ? service_->location()
                                          : std::filesystem::path(service_->location()).filename().string();
    locationLabel_->setText(location.empty() ? std::string()
                                             : TextFormat::fill(localized("online_location"), {location}));
    relayoutColumn();
}

void SignInViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (nameKeyboard_) nameKeyboard_->refreshColors();
    for (const auto& button : {signInButton_, accountButton_, passwordButton_, createAccountButton_})
        if (button) button->refreshColors();
}

// The two entries show what they hold (the password as dots); the keys type into the chosen one.
void SignInViewController::refreshEntries() {
    const auto shown = [](const std::string& text, const std::string& placeholder) {
        return text.empty() ? placeholder : text;
    };
    accountButton_->setTitle(
        TextFormat::fill(localized("online_account_field"), {shown(accountName_, "\u2026")}));
    passwordButton_->setTitle(TextFormat::fill(localized("online_password_field"),
                                               {shown(NameKeyboardView::dots(password_.size()), "\u2026")}));
    accountButton_->setSelected(!editingPassword_);
    passwordButton_->setSelected(editingPassword_);
    nameKeyboard_->setPlaceholder(
        localized(editingPassword_ ? "online_password_placeholder" : "online_account_placeholder"));
}

void SignInViewController::editPassword(bool password) {
    if (!asksForAccount_) return;
    editingPassword_ = password;
    nameKeyboard_->setSecure(password);
    nameKeyboard_->setText(password ? password_ : accountName_);
    refreshEntries();
    relayoutColumn();
}

void SignInViewController::typed(const std::string& text) {
    if (asksForAccount_) {
        (editingPassword_ ? password_ : accountName_) = text;
        refreshEntries();
    }
    errorLabel_->setText({});
    refreshSignInButton();
    relayoutColumn();
}

bool SignInViewController::isBusy() const {
    return signInButton_->isLoading() || (createAccountButton_ && createAccountButton_->isLoading());
}

void SignInViewController::refreshSignInButton() {
    const bool ready =
        asksForAccount_ ? !accountName_.empty() && !password_.empty() : !nameKeyboard_->text().empty();
    signInButton_->setEnabled(ready && !isBusy());
    if (createAccountButton_) createAccountButton_->setEnabled(ready && !isBusy());
}

void SignInViewController::signIn() {
    if (asksForAccount_) return submitAccount(false);
    const std::string name = nameKeyboard_->text();
    if (name.empty() || isBusy()) return;
    signInButton_->setLoading(true);
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    service_->signInWithPlayerName(name, [weak](std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->signInAnswered(error);
    });
}

void SignInViewController::createAccount() {
    if (asksForAccount_) submitAccount(true);
}

void SignInViewController::submitAccount(bool create) {
    if (accountName_.empty() || password_.empty() || isBusy()) return;
    if (create && password_.size() < kMinimumPasswordLength)
        return showError(localized("online_error_password_too_short"));
    (create ? createAccountButton_ : signInButton_)->setLoading(true);
    refreshSignInButton();
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    service_->signInWithAccount(accountName_, password_, create, [weak](std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->signInAnswered(error);
    });
}

void SignInViewController::signInAnswered(const std::optional<kit::Error>& error) {
    signInButton_->setLoading(false);
    if (createAccountButton_) createAccountButton_->setLoading(false);
    refreshSignInButton();
    if (error) {
        // Refused credentials: on this screen that can only mean the name or the password is wrong.
        const bool wrongPassword =
            asksForAccount_ && kit::isMatchServiceError(*error, kit::MatchServiceErrorCode::NotAuthenticated);
        return showError(wrongPassword ? localized("online_error_wrong_password")
                                       : ServiceErrorText::textForError(*error));
    }
    // Signed in: the screen's work is done.
    VLViewController::dismiss();
}

void SignInViewController::showError(const std::string& text) {
    errorLabel_->setText(text);
    relayoutColumn();
}

void SignInViewController::dismiss() {
    service_->cancelSignIn();
    VLViewController::dismiss();
}

} // namespace velmora
