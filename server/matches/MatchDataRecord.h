// The part of a match's data the server reads: who created the match and the board. Match data is
// the game's keyed archive of one entry table; every other entry (players, ruler, replay document) is
// the players' own and passes through untouched. Data from a client is untrusted: anything that does
// not decode is an error.
#pragma once

#include "core/board/GameboardState.h"
#include "kit/foundation/Expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::matchd {

struct MatchDataRecord {
    std::optional<std::string> creatorID;
    std::optional<GameboardState> board;
    // A counter of the bench's own turns; real games carry none.
    std::optional<std::int64_t> benchTurn;
    // The identifier of the game's replay document: the replay belongs to this match.
    std::optional<std::string> replayIdentifier;

    static kit::Expected<MatchDataRecord> decode(const std::vector<std::uint8_t>& data);
    // The same archive the game writes, with only these entries: for tests and the bench.
    std::vector<std::uint8_t> encode() const;
};

} // namespace velmora::matchd
