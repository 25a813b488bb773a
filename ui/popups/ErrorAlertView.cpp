/*
 * Builds and shows the popup for a failed operation. The message key comes from `ErrorText` and is
 * localized, the full error goes to the log, and a popup made without an error refuses to show.
 */
#include "ui/popups/ErrorAlertView.h"

#include "core/services/Localization.h"
#include "kit/foundation/Log.h"
#include "ui/popups/ErrorText.h"

#include <memory>
#include <string>

namespace velmora {

namespace {

// Domain, code and message as one log line: domain "Net", code 3, message "down" gives "Net 3:
// down"; an empty message drops the colon part.
std::string describe(const kit::Error& error) {
    std::string text = error.domain + " " + std::to_string(error.code);
    if (!error.message.empty()) text += ": " + error.message;
    return text;
}

} // namespace

void ErrorAlertView::show(const std::optional<kit::Error>& error) {
    if (!error) return;
    // Nothing holds the new popup here; the window keeps it once the base's show adds it.
    std::make_shared<ErrorAlertView>(error)->show();
}

ErrorAlertView::ErrorAlertView(const std::optional<kit::Error>& error)
    : hasError_(error.has_value()) {
    auto& localization = Localization::sharedInstance();
    setTitle(localization.localizedString("error"));
    // Words for what happened (the service out of reach, a refusal); the details are for the log.
    setMessage(localization.localizedString(error ? ErrorText::keyForError(*error) : "error_occured"));
    setInteractiveDismissAllowed(true);
    if (error) kit::logError("[ErrorAlertView] " + describe(*error));
}

void ErrorAlertView::show() {
    if (hasError_) VLAlertView::show();
}

} // namespace velmora
