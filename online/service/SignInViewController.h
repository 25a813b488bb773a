// Signing in to Velmora Online on this computer: the player picks the name other players see, once.
// Closing the screen cancels the sign-in.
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
    explicit SignInViewController(std::shared_ptr<kit::MatchService> service);

    void refreshTexts() override;
    void refreshColors() override;
    // The close button: the sign-in is cancelled.
    void dismiss() override;

    void signIn();

    const std::shared_ptr<NameKeyboardView>& nameKeyboard() const { return nameKeyboard_; }
    const std::shared_ptr<VLIconButton>& signInButton() const { return signInButton_; }
    const std::shared_ptr<kit::Label>& errorLabel() const { return errorLabel_; }

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;
    double heightOfViewInWidth(const kit::View& view, double width) const override;

private:
    void signInAnswered(const std::optional<kit::Error>& error);
    void refreshSignInButton();

    std::shared_ptr<kit::MatchService> service_;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<NameKeyboardView> nameKeyboard_;
    std::shared_ptr<kit::Label> errorLabel_;
    std::shared_ptr<VLIconButton> signInButton_;
    std::shared_ptr<kit::Label> locationLabel_;
};

} // namespace velmora
