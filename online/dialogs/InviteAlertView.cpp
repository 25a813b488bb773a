#include "online/dialogs/InviteAlertView.h"

#include "core/game/Player.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "online/dialogs/PopupAction.h"
#include "online/game/OnlineGame.h"
#include "ui/images/Icons.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

std::shared_ptr<InviteAlertView> InviteAlertView::initWithGamePlayer(std::shared_ptr<OnlineGame> game,
                                                                     std::shared_ptr<Player> player) {
    auto alert = std::make_shared<InviteAlertView>(std::move(game));
    alert->setPlayerAlertViewDelegate(alert);
    if (player) alert->setPlayerTitle(player->title());
    alert->setPlayer(std::move(player));
    return alert;
}

InviteAlertView::InviteAlertView(std::shared_ptr<OnlineGame> game)
    : VLPlayerAlertView({Localization::sharedInstance().localizedString("accept"),
                         Localization::sharedInstance().localizedString("decline")})
    , game_(std::move(game)) {
    setPlayerColor(StyleSheet::sharedInstance()->player2Color());
    setInteractiveDismissAllowed(true);
    setTitle(Localization::sharedInstance().localizedString("new_game_invite"));
}

std::weak_ptr<InviteAlertView> InviteAlertView::weakSelf() {
    return std::static_pointer_cast<InviteAlertView>(shared_from_this());
}

kit::ImagePtr InviteAlertView::iconForButtonAtIndex(std::size_t index) {
    if (index == kAcceptIndex) return Icons::tintedAcceptIcon();
    if (index == kDeclineIndex) return Icons::tintedDeclineIcon();
    return nullptr;
}

void InviteAlertView::buttonTappedAtIndex(std::size_t index) {
    if (index == kAcceptIndex) accept();
    if (index == kDeclineIndex) decline();
}

void InviteAlertView::accept() {
    auto game = game_;
    if (!game) return;
    std::weak_ptr<InviteAlertView> weak = weakSelf();
    PopupAction::runAtIndex(
        weakSelf().lock(), kAcceptIndex, [game](PopupAction::Answer answer) { game->acceptInvite(answer); },
        [weak, game](VLPlayerAlertView& popup) {
            // The list opens the game before the popup goes.
            if (auto alert = weak.lock())
                if (auto listener = alert->inviteDelegate()) listener->inviteAccepted(game);
            popup.dismiss();
        });
}

void InviteAlertView::decline() {
    auto game = game_;
    if (!game) return;
    PopupAction::runAtIndex(
        weakSelf().lock(), kDeclineIndex, [game](PopupAction::Answer answer) { game->declineInvite(answer); },
        [](VLPlayerAlertView& popup) { popup.dismiss(); });
}

} // namespace velmora
