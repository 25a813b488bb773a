/*
 * Sends one friend request to a single recipient through the match service. buildColumn makes a
 * message label, an error label and the send button, and asks the service for the recipient's
 * alias, which refreshTexts puts into the message when it arrives. The same button first sends;
 * after a successful answer sent_ is set, the button reads done, and its next tap finishes by
 * handing the screen to the delegate or dismissing it. Service callbacks hold only a weak
 * reference, so an answer that arrives after the screen is gone is dropped.
 */
#include "online/service/FriendRequestComposeViewController.h"

#include "core/services/TextFormat.h"
#include "kit/gamekit/MatchService.h"
#include "kit/views/Label.h"
#include "online/service/ServiceErrorText.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"

namespace velmora {

FriendRequestComposeViewController::FriendRequestComposeViewController(
    std::shared_ptr<kit::MatchService> service, std::string recipientID)
    : service_(std::move(service))
    , recipientID_(std::move(recipientID)) {
    setTitleKey("online_friend_request");
}

bool FriendRequestComposeViewController::presentFrom(
    const std::shared_ptr<kit::ViewController>& presenter,
    const std::shared_ptr<kit::ViewController>& composer,
    std::weak_ptr<FriendRequestComposeViewControllerDelegate> delegate) {
    // The delegate is set only when the composer is of this class; any other controller is still
    // presented, without it.
    if (!presenter || !composer) return false;
    if (auto ours = std::dynamic_pointer_cast<FriendRequestComposeViewController>(composer))
        ours->setComposeDelegate(std::move(delegate));
    presenter->presentViewController(composer, true);
    return true;
}

std::weak_ptr<FriendRequestComposeViewController> FriendRequestComposeViewController::weakSelf() {
    // The static cast holds because shared_from_this on this object yields this controller; the
    // controller must already be owned by a shared_ptr when buildColumn or send runs.
    return std::static_pointer_cast<FriendRequestComposeViewController>(shared_from_this());
}

void FriendRequestComposeViewController::buildColumn() {
    messageLabel_ = makeLabel(18, false);
    errorLabel_ = makeLabel(14, true);
    auto weak = weakSelf();
    sendButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->send();
    });
    sendButton_->setIconImage(Icons::tintedIconNamed("friend-request-icon"));
    service_->loadPlayers({recipientID_},
                          [weak](std::vector<kit::GamePlayer> players, std::optional<kit::Error>) {
                              auto self = weak.lock();
                              // On an error or an empty answer recipientName_ stays empty and the
                              // message is filled with an empty name.
                              if (!self || players.empty()) return;
                              self->recipientName_ = players.front().alias;
                              self->refreshTexts();
                          });
}

std::vector<ServiceViewController::ColumnItem> FriendRequestComposeViewController::column() const {
    return {{messageLabel_, 24}, {errorLabel_, 12}, {sendButton_, 16}};
}

void FriendRequestComposeViewController::refreshTexts() {
    ServiceViewController::refreshTexts();
    // Until buildColumn has made the labels there is nothing to fill.
    if (!messageLabel_) return;
    messageLabel_->setText(
        sent_ ? TextFormat::fill(localized("online_friend_request_sent"), {recipientName_})
              : TextFormat::fill(localized("online_friend_request_message"), {recipientName_}));
    sendButton_->setTitle(localized(sent_ ? "online_done" : "online_send"));
    // The message and title lengths change with sent_, so the column's sizes are worked out again.
    relayoutColumn();
}

void FriendRequestComposeViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (sendButton_) sendButton_->refreshColors();
}

void FriendRequestComposeViewController::send() {
    // After a successful send the button reads done, so its tap closes the screen instead of
    // sending again.
    if (sent_) return finish();
    // While a request is in flight further taps are ignored, so only one request runs at a time.
    if (sendButton_->isLoading()) return;
    sendButton_->setLoading(true);
    auto weak = weakSelf();
    service_->sendFriendRequest({recipientID_}, {}, [weak](std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->sendAnswered(error);
    });
}

void FriendRequestComposeViewController::sendAnswered(const std::optional<kit::Error>& error) {
    sendButton_->setLoading(false);
    // On failure sent_ stays false and the button keeps its send title, so the next tap tries
    // again; the error text appears below the message.
    if (error) {
        errorLabel_->setText(ServiceErrorText::textForError(*error));
        relayoutColumn();
        return;
    }
    sent_ = true;
    // A successful send clears the text of an earlier failure.
    errorLabel_->setText({});
    refreshTexts();
}

void FriendRequestComposeViewController::finish() {
    // With a live delegate the delegate decides how to close; this controller does not dismiss
    // itself then.
    if (auto delegate = delegate_.lock()) return delegate->friendRequestComposeViewControllerDidFinish(*this);
    VLViewController::dismiss();
}

void FriendRequestComposeViewController::dismiss() {
    // Closing the screen goes through finish too, so the delegate hears of it whether the request
    // was sent or not.
    finish();
}

} // namespace velmora
