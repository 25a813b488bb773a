// Answering an invitation: accepting opens the match, declining ends it (two seats: nobody is left).
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchAccess.h"

#include <string>

namespace kit {

class Invitations {
public:
    explicit Invitations(MatchAccess& access)
        : access_(access) {}

    Expected<TurnBasedMatch> acceptInvite(const std::string& player, const TurnBasedMatch& read);
    Expected<TurnBasedMatch> declineInvite(const std::string& player, const TurnBasedMatch& read);

private:
    MatchAccess& access_;
};

} // namespace kit
