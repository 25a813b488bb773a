#pragma once

#include "core/rating/ELOEngine.h"
#include "kit/gamekit/MatchRequest.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

/// The request of every new match: exactly two players.
struct VLMatchRequest : kit::MatchRequest {
    VLMatchRequest() {
        minPlayers = 2;
        maxPlayers = 2;
    }
    /// A rematch or an invitation of one named player.
    static VLMatchRequest inviting(const std::string& playerID) {
        VLMatchRequest request;
        request.playersToInvite = {playerID};
        return request;
    }
    /// The matchmaker's request: the player group of the player's rating (the default without one).
    static VLMatchRequest forRating(std::optional<std::int64_t> rating) {
        VLMatchRequest request;
        request.playerGroup = ELOEngine::playerGroupFromRating(rating.value_or(ELOEngine::defaultRating()));
        return request;
    }
};

} // namespace velmora
