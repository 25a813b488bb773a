#include "online/dialogs/DeclinedAlertView.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "online/dialogs/PopupAction.h"
#include "online/game/OnlineGame.h"
#include "ui/images/Icons.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

std::shared_ptr<DeclinedAlertView> DeclinedAlertView::make() {
    auto alert = std::make_shared<DeclinedAlertView>();
    alert->setPlayerAlertViewDelegate(alert);
    return alert;
}

DeclinedAlertView::DeclinedAlertView()
    : VLPlayerAlertView({Localization::sharedInstance().localizedString("remove")}) {
    setInteractiveDismissAllowed(true);
    setPlayerColor(StyleSheet::sharedInstance()->player2Color());
    setTitle(Localization::sharedInstance().localizedString("invite_declined"));
}

void DeclinedAlertView::setGame(std::shared_ptr<OnlineGame> game) {
    game_ = std::move(game);
    setPlayer(game_ ? game_->opponent() : nullptr);
}

kit::ImagePtr DeclinedAlertView::iconForButtonAtIndex(std::size_t /*index*/) {
    return Icons::tintedDeclineIcon();
}

void DeclinedAlertView::buttonTappedAtIndex(std::size_t /*index*/) {
    removeMatch();
}

void DeclinedAlertView::removeMatch() {
    auto game = game_;
    if (!game) return;
    PopupAction::runAtIndex(
        std::static_pointer_cast<DeclinedAlertView>(shared_from_this()), 0,
        [game](PopupAction::Answer answer) { game->remove(answer); },
        [](VLPlayerAlertView& popup) { popup.dismiss(); });
}

} // namespace velmora
