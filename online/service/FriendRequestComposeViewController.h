// Asks another player of Velmora Online to become a friend. Without a delegate it dismisses itself
// when done.
#pragma once

#include "kit/foundation/Expected.h"
#include "online/service/FriendRequestComposeViewControllerDelegate.h"
#include "online/service/ServiceViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class MatchService;
class ViewController;
} // namespace kit

namespace velmora {

class VLIconButton;

class FriendRequestComposeViewController : public ServiceViewController {
public:
    FriendRequestComposeViewController(std::shared_ptr<kit::MatchService> service, std::string recipientID);

    // Presents the composer from the presenter; nothing, and false, without one of them: a missing
    // composer is never presented.
    static bool presentFrom(const std::shared_ptr<kit::ViewController>& presenter,
                            const std::shared_ptr<kit::ViewController>& composer,
                            std::weak_ptr<FriendRequestComposeViewControllerDelegate> delegate);

    const std::string& recipientID() const { return recipientID_; }
    void setComposeDelegate(std::weak_ptr<FriendRequestComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void refreshTexts() override;
    void refreshColors() override;
    void dismiss() override;

    void send();
    bool wasSent() const { return sent_; }

    const std::shared_ptr<VLIconButton>& sendButton() const { return sendButton_; }
    const std::shared_ptr<kit::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<kit::Label>& errorLabel() const { return errorLabel_; }

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;

private:
    std::weak_ptr<FriendRequestComposeViewController> weakSelf();
    void sendAnswered(const std::optional<kit::Error>& error);
    void finish();

    std::shared_ptr<kit::MatchService> service_;
    std::string recipientID_;
    std::string recipientName_;
    bool sent_ = false;
    std::weak_ptr<FriendRequestComposeViewControllerDelegate> delegate_;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<kit::Label> errorLabel_;
    std::shared_ptr<VLIconButton> sendButton_;
};

} // namespace velmora
