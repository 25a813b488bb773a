// Turns left to run out and invitations nobody answered: applied to a match whenever it is read or
// written, and by a sweep to the matches the stores find with one due.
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
    // Applies every due time-out, reading only the matches with one due, a page at a time; answers how
    // many matches it changed.
    kit::Expected<std::size_t> sweepTimeouts();
    // A time-out of the match is due now.
    bool anyDue(const StoredMatch& stored) const;

private:
    bool applyTimeouts(StoredMatch& stored, std::vector<MatchEvent>& events) const;
    // Reads the match in a write transaction and applies its due time-outs; `result` is the match as
    // it stands then. Answers whether it wrote.
    kit::Expected<bool> applyAsStored(const std::string& matchID, std::optional<StoredMatch>& result);
    // Applies the due time-outs to the match as the sweep read it, written over that version; answers
    // whether the match changed.
    kit::Expected<bool> timeOut(const StoredMatch& seen);

    MatchDatabase& database_;
    const MatchRulesOptions& options_;
};

} // namespace velmora::matchservice
