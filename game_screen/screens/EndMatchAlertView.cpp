/*
 * Builds and runs the popup that offers to try ending a match again. make sets the popup up as its
 * own button delegate and shows the opponent in the second player's color. A tap on the single
 * button runs the stored retry, one run at a time, with a spinner until the retry answers.
 */
#include "game_screen/screens/EndMatchAlertView.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "ui/images/Icons.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

std::shared_ptr<EndMatchAlertView> EndMatchAlertView::make(std::shared_ptr<Player> opponent, Retry retry) {
    auto alert = std::make_shared<EndMatchAlertView>(std::move(retry));
    alert->setPlayerAlertViewDelegate(alert);
    alert->setPlayerColor(StyleSheet::sharedInstance()->player2Color());
    alert->setPlayer(std::move(opponent));
    return alert;
}

EndMatchAlertView::EndMatchAlertView(Retry retry)
    : VLPlayerAlertView({Localization::sharedInstance().localizedString("try_again")})
    , retry_(std::move(retry)) {
    // A player popup has no room for a message beside its buttons: the title and the button say it.
    setTitle(Localization::sharedInstance().localizedString("error"));
    setInteractiveDismissAllowed(true);
}

kit::ImagePtr EndMatchAlertView::iconForButtonAtIndex(std::size_t index) {
    return index == 0 ? Icons::tintedAcceptIcon() : nullptr;
}

void EndMatchAlertView::buttonTappedAtIndex(std::size_t index) {
    // Only button 0 acts. retrying_ stops a second run while an answer is still pending, and a
    // popup built without a retry ignores the tap.
    if (index != 0 || retrying_ || !retry_) return;
    retrying_ = true;
    setLoadingAtIndex(true, 0);
    // The answer holds the popup weakly, so a popup released before the retry answers is neither
    // kept alive nor touched.
    std::weak_ptr<EndMatchAlertView> weak = std::static_pointer_cast<EndMatchAlertView>(shared_from_this());
    retry_([weak](bool succeeded) {
        auto alert = weak.lock();
        if (!alert) return;
        alert->retrying_ = false;
        alert->setLoadingAtIndex(false, 0);
        // On failure the spinner is cleared and the popup stays open, so the player can tap again.
        if (succeeded) alert->dismiss();
    });
}

} // namespace velmora
