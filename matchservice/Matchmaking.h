// New matches: inviting a named player, joining a waiting match of the same group, or opening one,
// within the open matches and pending invitations a player may have.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/GamePlayer.h"
#include "matchservice/MatchDatabase.h"
#include "matchservice/MatchRulesOptions.h"

#include <cstddef>
#include <string>

namespace velmora::matchservice {

class Matchmaking {
public:
    Matchmaking(MatchDatabase& database, const MatchRulesOptions& options)
        : database_(database)
        , options_(options) {}

    // Invites the named players, joins a waiting match of the same group, or opens a new one.
    kit::Expected<kit::TurnBasedMatch> findMatch(const std::string& player, const kit::MatchRequest& request);

private:
    // Waiting matches a search tries to join before it opens its own.
    static constexpr std::size_t kWaitingMatchesTried = 16;

    kit::Expected<kit::TurnBasedMatch> createMatch(const std::string& player,
                                                   const kit::MatchRequest& request);
    // Inside the transaction that opens or joins the match, so requests at once cannot all pass it.
    kit::Expected<void> checkRoomForMatch(MatchTable& matches, const std::string& player,
                                          const kit::MatchRequest& request);
    // The same for the invited player: its room for one more invitation from others.
    kit::Expected<void> checkRoomForInvitation(MatchTable& matches, const kit::GamePlayer& invitee);
    std::string newIdentifier() const;

    MatchDatabase& database_;
    const MatchRulesOptions& options_;
};

} // namespace velmora::matchservice
