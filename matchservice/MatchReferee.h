// What a service that knows the game checks in match data: that a write follows from the stored
// match by legal plays of the player in turn, and who the record shows as winner. kit knows no game,
// so a server hands one in (MatchRulesOptions::referee); without one, match data is not read.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::matchservice {

class MatchReferee {
public:
    virtual ~MatchReferee() = default;

    // Whether `data` follows from `stored`'s match data by legal plays of the participant at `seat`;
    // an InvalidState error when it does not (forged, damaged or out-of-turn plays).
    virtual kit::Expected<void> checkPlays(const kit::TurnBasedMatch& stored, std::size_t seat,
                                           const std::vector<std::uint8_t>& data) const = 0;
    // Whether a turn may end with `data` as its record: a turn the game's rules cannot produce (one
    // without plays) is refused, so a turn cannot be passed on untouched.
    virtual kit::Expected<void> checkTurnEnd(const kit::TurnBasedMatch& stored, std::size_t seat,
                                             const std::vector<std::uint8_t>& data) const = 0;
    // The seat whose win the record in `data` shows (a king taken, a wall closed); none without one.
    virtual std::optional<std::size_t> winnerShown(const kit::TurnBasedMatch& stored,
                                                   const std::vector<std::uint8_t>& data) const = 0;
};

} // namespace velmora::matchservice
