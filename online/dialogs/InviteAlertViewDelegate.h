#pragma once

#include <memory>

namespace velmora {

class OnlineGame;

/// Told of an accepted invitation, before its popup closes (the games list then opens the game).
class InviteAlertViewDelegate {
public:
    virtual ~InviteAlertViewDelegate() = default;
    virtual void inviteAccepted(const std::shared_ptr<OnlineGame>& game) = 0;
};

} // namespace velmora
