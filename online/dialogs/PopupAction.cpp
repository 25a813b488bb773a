#include "online/dialogs/PopupAction.h"

#include "ui/popups/ErrorAlertView.h"
#include "ui/popups/VLPlayerAlertView.h"

namespace velmora::PopupAction {

void runAtIndex(const std::shared_ptr<VLPlayerAlertView>& popup, std::size_t index,
                const std::function<void(Answer)>& action,
                std::function<void(VLPlayerAlertView&)> succeeded) {
    if (!popup || !action) return;
    popup->setLoadingAtIndex(true, index);
    std::weak_ptr<VLPlayerAlertView> weak = popup;
    action([weak, index, succeeded](std::optional<kit::Error> error) {
        auto alive = weak.lock();
        if (!alive) return;
        alive->setLoadingAtIndex(false, index);
        // The popup stays open on error, so the player can try again.
        if (error) return ErrorAlertView::show(error);
        if (succeeded) succeeded(*alive);
    });
}

} // namespace velmora::PopupAction
