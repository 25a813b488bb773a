// What the match service tells the signed-in player about matches changed elsewhere.
#pragma once

#include "kit/gamekit/TurnBasedMatch.h"

#include <string>

namespace kit {

// An invitation the player accepted outside the program; its match comes from matchForInvite.
struct MatchInvite {
    std::string matchID;
    std::string senderID;
};

// Called on the main thread. Every operation is optional.
class MatchServiceListener {
public:
    virtual ~MatchServiceListener() = default;
    // A turn was taken, an invitation arrived or a player quit. `didBecomeActive`: the event is what
    // brought the program to the front.
    virtual void receivedTurnEventForMatch(const std::string& /*playerID*/, const TurnBasedMatch& /*match*/,
                                           bool /*didBecomeActive*/) {}
    virtual void matchEnded(const std::string& /*playerID*/, const TurnBasedMatch& /*match*/) {}
    virtual void didAcceptInvite(const std::string& /*playerID*/, const MatchInvite& /*invite*/) {}
};

} // namespace kit
