// Signing in to Velmora Online. On this computer the player picks the name other players see, once.
// On a server the player gives an account name and a password (shown as dots) to sign in, or to
// create the account; one keyboard types into whichever of the two is chosen. Closing the screen
// cancels the sign-in.
#pragma once

#include "kit/foundation/Expected.h"
#include "online/service/ServiceViewController.h"

#include <memory>

namespace kit {
class Label;
class MatchService;
} // namespace kit

namespace velmora {

class NameKeyboardView;
class VLIconButton;

class SignInViewController : public ServiceViewController {
public:
    // The service's own rule for new accounts.
    static constexpr std::size_t kMinimumPasswordLength = 8;

    explicit SignInViewController(std::shared_ptr<kit::MatchService> service);

    void refreshTexts() override;
    void refreshColors() override;
    // The close button: the sign-in is cancelled.
    void dismiss() override;

    void signIn();
    // Account form only: makes the account with the name and password, then signs in.
    void createAccount();
    // Account form only: which entry the keys type into.
    void editPassword(bool password);

    bool asksForAccount() const { return asksForAccount_; }
    const std::shared_ptr<NameKeyboardView>& nameKeyboard() const { return nameKeyboard_; }
    const std::shared_ptr<VLIconButton>& signInButton() const { return signInButton_; }
    const std::shared_ptr<VLIconButton>& accountButton() const { return accountButton_; }
    const std::shared_ptr<VLIconButton>& passwordButton() const { return passwordButton_; }
    const std::shared_ptr<VLIconButton>& createAccountButton() const { return createAccountButton_; }
    const std::shared_ptr<kit::Label>& errorLabel() const { return errorLabel_; }

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;
    double heightOfViewInWidth(const kit::View& view, double width) const override;

private:
    void typed(const std::string& text);
    void submitAccount(bool create);
    void signInAnswered(const std::optional<kit::Error>& error);
    void showError(const std::string& text);
    void refreshSignInButton();
    void refreshEntries();
    bool isBusy() const;

    std::shared_ptr<kit::MatchService> service_;
    const bool asksForAccount_;
    std::string accountName_;
    std::string password_;
    bool editingPassword_ = false;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<VLIconButton> accountButton_;
    std::shared_ptr<VLIconButton> passwordButton_;
    std::shared_ptr<NameKeyboardView> nameKeyboard_;
    std::shared_ptr<kit::Label> errorLabel_;
    std::shared_ptr<VLIconButton> signInButton_;
    std::shared_ptr<VLIconButton> createAccountButton_;
    std::shared_ptr<kit::Label> locationLabel_;
};

} // namespace velmora
