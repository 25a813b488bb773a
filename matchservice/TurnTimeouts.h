// Turns left to run out and invitations nobody answered: applied to a match whenever it is read or
// written, and to every match by a sweep.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchDatabase.h"
#include "matchservice/MatchRulesOptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmora::matchservice {

class TurnTimeouts {
public:
    TurnTimeouts(MatchDatabase& database, const MatchRulesOptions& options)
        : database_(database)
        , options_(options) {}

    // The match with its due time-outs applied, in their own transaction; none when there is no such match.
    kit::Expected<std::optional<StoredMatch>> refreshed(const std::string& matchID);
    // Applies every due time-out; answers how many matches changed.
    kit::Expected<std::size_t> sweepTimeouts();
    // A time-out of the match is due now.
    bool anyDue(const StoredMatch& stored) const;

private:
    bool applyTimeouts(StoredMatch& stored, std::vector<MatchEvent>& events) const;

    MatchDatabase& database_;
    const MatchRulesOptions& options_;
};

} // namespace velmora::matchservice
