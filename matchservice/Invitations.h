// Answering an invitation: accepting opens the match, declining ends it (two seats: nobody is left).
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchAccess.h"

#include <string>

namespace velmora::matchservice {

class Invitations {
public:
    explicit Invitations(MatchAccess& access)
        : access_(access) {}

    kit::Expected<kit::TurnBasedMatch> acceptInvite(const std::string& player,
                                                    const kit::TurnBasedMatch& read);
    kit::Expected<kit::TurnBasedMatch> declineInvite(const std::string& player,
                                                     const kit::TurnBasedMatch& read);

private:
    MatchAccess& access_;
};

} // namespace velmora::matchservice
