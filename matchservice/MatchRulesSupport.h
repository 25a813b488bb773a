// What the match rules' parts share, for their sources only: how they refuse, which seats still play,
// how the others of a match hear of a change, and the service's clock.
#pragma once

#include "kit/foundation/Clock.h"
#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/MatchRulesOptions.h"
#include "matchservice/MatchStore.h"

#include <string>
#include <utility>
#include <vector>

namespace kit::matchrules {

using Code = MatchServiceErrorCode;

inline Error refused(Code code, std::string message) {
    return matchServiceError(code, std::move(message));
}

inline bool isOpenForPlay(MatchStatus status) {
    return status == MatchStatus::Open || status == MatchStatus::Matching;
}

// A seat still playing: not declined, not done, no outcome yet.
inline bool isInPlay(const Participant& participant) {
    return participant.matchOutcome == MatchOutcome::None &&
           participant.status != ParticipantStatus::Declined && participant.status != ParticipantStatus::Done;
}

inline void addEventsForOthers(const StoredMatch& stored, const std::string& actor, MatchEventKind kind,
                               std::vector<MatchEvent>& events) {
    for (const auto& participant : stored.match.participants)
        if (participant.playerID && *participant.playerID != actor)
            events.push_back({*participant.playerID, kind, stored.match.matchID, false});
}

inline double now(const MatchRulesOptions& options) {
    return options.now ? options.now() : Clock::wallTime();
}

} // namespace kit::matchrules
