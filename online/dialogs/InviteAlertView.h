#pragma once

#include "online/dialogs/InviteAlertViewDelegate.h"
#include "ui/popups/VLPlayerAlertView.h"
#include "ui/popups/VLPlayerAlertViewDelegate.h"

#include <memory>

namespace velmora {

class OnlineGame;

/// The popup of an invitation to a match: the inviting player, accept or decline. Each answer shows
/// its button's spinner until the service answers; on error the popup stays for another try.
class InviteAlertView : public VLPlayerAlertView, public VLPlayerAlertViewDelegate {
public:
    static constexpr std::size_t kAcceptIndex = 0;
    static constexpr std::size_t kDeclineIndex = 1;

    static std::shared_ptr<InviteAlertView> initWithGamePlayer(std::shared_ptr<OnlineGame> game,
                                                               std::shared_ptr<Player> player);
    /// Use `initWithGamePlayer`, which also wires the popup to itself.
    explicit InviteAlertView(std::shared_ptr<OnlineGame> game);

    const std::shared_ptr<OnlineGame>& game() const { return game_; }
    std::shared_ptr<InviteAlertViewDelegate> inviteDelegate() const { return inviteDelegate_.lock(); }
    void setInviteDelegate(std::weak_ptr<InviteAlertViewDelegate> delegate) {
        inviteDelegate_ = std::move(delegate);
    }

    void accept();
    void decline();

    // VLPlayerAlertViewDelegate
    kit::ImagePtr iconForButtonAtIndex(std::size_t index) override;
    void buttonTappedAtIndex(std::size_t index) override;

private:
    std::weak_ptr<InviteAlertView> weakSelf();

    std::shared_ptr<OnlineGame> game_;
    std::weak_ptr<InviteAlertViewDelegate> inviteDelegate_;
};

} // namespace velmora
