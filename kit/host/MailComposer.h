#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class MailComposer;

/// How a composed message ended, as far as the program can know.
enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

/// Hears when the composer is done with its message.
class MailComposerDelegate {
public:
    virtual ~MailComposerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResultError(MailComposer& composer,
                                                               MailComposeResult result,
                                                               const std::optional<std::string>& error) = 0;
};

/// A message to write in the desktop's mail program: recipients, subject and body travel as one
/// "mailto:" link opened by the application, so the player finishes and sends it there.
class MailComposer {
public:
    /// Whether the desktop has a mail program to hand a message to.
    static bool canSendMail();

    void setToRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
    const std::vector<std::string>& toRecipients() const { return recipients_; }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    const std::string& subject() const { return subject_; }
    void setMessageBody(std::string body) { body_ = std::move(body); }
    const std::string& messageBody() const { return body_; }

    void setMailComposeDelegate(std::weak_ptr<MailComposerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    /// The link: every character outside the unreserved ones (and "@" in addresses) percent-encoded,
    /// so no text of the message can add fields or break the link.
    std::string mailtoLink() const;
    /// Hands the message to the mail program; the delegate hears Sent once it is handed over, or
    /// Failed when it could not be.
    void present();

private:
    std::vector<std::string> recipients_;
    std::string subject_;
    std::string body_;
    std::weak_ptr<MailComposerDelegate> delegate_;
};

} // namespace kit
