#include "kit/host/MailComposer.h"

#include "kit/host/Application.h"

namespace kit {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string percentEncoded(const std::string& text, bool keepAt) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c) || (keepAt && c == '@')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

} // namespace

bool MailComposer::canSendMail() {
    return Application::shared().canOpenURL("mailto:?");
}

std::string MailComposer::mailtoLink() const {
    std::string link = "mailto:";
    for (size_t i = 0; i < recipients_.size(); ++i) {
        if (i > 0) link += ',';
        link += percentEncoded(recipients_[i], true);
    }
    std::string fields;
    if (!subject_.empty()) fields += "subject=" + percentEncoded(subject_, false);
    if (!body_.empty())
        fields += (fields.empty() ? "" : "&") + std::string("body=") + percentEncoded(body_, false);
    if (!fields.empty()) link += "?" + fields;
    return link;
}

void MailComposer::present() {
    const bool handedOver = Application::shared().openURL(mailtoLink());
    if (auto delegate = delegate_.lock())
        delegate->mailComposeControllerDidFinishWithResultError(
            *this, handedOver ? MailComposeResult::Sent : MailComposeResult::Failed,
            handedOver ? std::nullopt : std::optional<std::string>("No mail program could take the message"));
}

} // namespace kit
