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

namespace velmora::matchservice::matchrules {

using Code = kit::MatchServiceErrorCode;

inline kit::Error refused(Code code, std::string message) {
    return kit::matchServiceError(code, std::move(message));
}

inline bool isOpenForPlay(kit::MatchStatus status) {
    return status == kit::MatchStatus::Open || status == kit::MatchStatus::Matching;
}

// A seat still playing: not declined, not done, no outcome yet.
inline bool isInPlay(const kit::Participant& participant) {
    return participant.matchOutcome == kit::MatchOutcome::None &&
           participant.status != kit::ParticipantStatus::Declined &&
           participant.status != kit::ParticipantStatus::Done;
}

inline void addEventsForOthers(const StoredMatch& stored, const std::string& actor, MatchEventKind kind,
                               std::vector<MatchEvent>& events) {
    for (const auto& participant : stored.match.participants)
        if (participant.playerID && *participant.playerID != actor)
            events.push_back({*participant.playerID, kind, stored.match.matchID, false});
}

inline double now(const MatchRulesOptions& options) {
    return options.now ? options.now() : kit::Clock::wallTime();
}

} // namespace velmora::matchservice::matchrules
