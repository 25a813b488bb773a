// Signing in to Velmora Online. On this computer the player picks the name other players see, once.
// On a server the player gives an account name and a password (shown as dots) to sign in, or to
// create the account, and may change the server's address; one keyboard (the game's keys or the
// computer's) types into whichever entry is chosen, Tab chooses the next and Return signs in. Closing
// the screen cancels the sign-in.
#pragma once

#include "kit/foundation/Expected.h"
#include "online/service/ServiceViewController.h"

#include <memory>

namespace kit {
class Label;
class MatchService;
class RemoteMatchService;
} // namespace kit

namespace velmora {

class NameKeyboardView;
class VLIconButton;

class SignInViewController : public ServiceViewController {
public:
    // The service's own rule for new accounts.
    static constexpr std::size_t kMinimumPasswordLength = 8;
    // The account form's entries, in the order Tab goes through them.
    enum class Entry { Account, Password, Server };

    explicit SignInViewController(std::shared_ptr<kit::MatchService> service);

    void refreshTexts() override;
    void refreshColors() override;
    // The close button: the sign-in is cancelled.
    void dismiss() override;

    void signIn();
    // Account form only: makes the account with the name and password, then signs in.
    void createAccount();
    // Account form only: which entry the keys type into.
    void editPassword(bool password) { editEntry(password ? Entry::Password : Entry::Account); }
    void editEntry(Entry entry);
    Entry editedEntry() const { return editing_; }

    bool asksForAccount() const { return asksForAccount_; }
    const std::shared_ptr<NameKeyboardView>& nameKeyboard() const { return nameKeyboard_; }
    const std::shared_ptr<VLIconButton>& signInButton() const { return signInButton_; }
    const std::shared_ptr<VLIconButton>& accountButton() const { return accountButton_; }
    const std::shared_ptr<VLIconButton>& passwordButton() const { return passwordButton_; }
    // Only for a server: its address, which the player may change before signing in.
    const std::shared_ptr<VLIconButton>& serverButton() const { return serverButton_; }
    const std::shared_ptr<VLIconButton>& createAccountButton() const { return createAccountButton_; }
    const std::shared_ptr<kit::Label>& errorLabel() const { return errorLabel_; }

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;
    double heightOfViewInWidth(const kit::View& view, double width) const override;
    void willLayoutColumn() override;

private:
    // The keyboard's and the error's heights that let the whole column fit under the title.
    struct FittedHeights {
        double keyboard = 0;
        double error = 0;
    };
    static constexpr double kErrorLeastHeight = 18;
    FittedHeights fittedHeights(double width) const;
    // The column as it is when there is room; compact, the spaces are halved.
    std::vector<ColumnItem> columnItems(bool compact) const;
    std::vector<ColumnItem> fullColumn() const;
    // Even with the lowest keys the column and the whole error do not fit: it goes compact, and the
    // error takes the message's place.
    bool needsCompactColumn(double width) const;

    void typed(const std::string& text);
    void editNextEntry();
    std::string& editedText();
    // Points the service at the typed address; false (and the reason shown) when it is refused.
    bool useTypedAddress();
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
    std::string address_;
    Entry editing_ = Entry::Account;
    // The service when it is on a server whose address can change.
    std::shared_ptr<kit::RemoteMatchService> remote_;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<VLIconButton> accountButton_;
    std::shared_ptr<VLIconButton> passwordButton_;
    std::shared_ptr<VLIconButton> serverButton_;
    std::shared_ptr<NameKeyboardView> nameKeyboard_;
    std::shared_ptr<kit::Label> errorLabel_;
    std::shared_ptr<VLIconButton> signInButton_;
    std::shared_ptr<VLIconButton> createAccountButton_;
    std::shared_ptr<kit::Label> locationLabel_;
    bool compact_ = false;
};

} // namespace velmora
