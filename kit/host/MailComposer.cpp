/*
 * Builds a mailto link from the recipients, subject and body and hands it to Application::openURL;
 * whether the link was taken decides what the delegate hears.
 */
#include "kit/host/MailComposer.h"

#include "kit/foundation/PercentEncoding.h"
#include "kit/host/Application.h"

namespace kit {

bool MailComposer::canSendMail() {
    // A minimal mailto link, asked about only for its scheme.
    return Application::sharedInstance().canOpenURL("mailto:?");
}

std::string MailComposer::mailtoLink() const {
    std::string link = "mailto:";
    for (size_t i = 0; i < recipients_.size(); ++i) {
        if (i > 0) link += ',';
        // "@" is left as it is so addresses stay whole, and the commas between recipients are
        // added unencoded.
        link += percentEncoded(recipients_[i], "@");
    }
    std::string fields;
    if (!subject_.empty()) fields += "subject=" + percentEncoded(subject_);
    // Fields are joined with "&" only when both are present, so a subject alone gives
    // "?subject=..." with no separator.
    if (!body_.empty()) fields += (fields.empty() ? "" : "&") + std::string("body=") + percentEncoded(body_);
    if (!fields.empty()) link += "?" + fields;
    return link;
}

void MailComposer::present() {
    const bool handedOver = Application::sharedInstance().openURL(mailtoLink());
    if (auto delegate = delegate_.lock())
        delegate->mailComposeControllerDidFinishWithResultError(
            *this, handedOver ? MailComposeResult::Sent : MailComposeResult::Failed,
            handedOver ? std::nullopt : std::optional<std::string>("No mail program could take the message"));
}

} // namespace kit
