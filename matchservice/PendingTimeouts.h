// When a match's time-outs fall due, as far as the match itself tells: the stores keep these beside
// each match, indexed, so a sweep reads only the matches with one due.
#pragma once

#include "kit/gamekit/TurnBasedMatch.h"

#include <optional>

namespace velmora::matchservice {

struct PendingTimeouts {
    // The current turn passes on once the time is past this; none when no turn can run out.
    std::optional<double> turnDeadline;
    // The match's open invitation expires once the invitation expiry has passed since this; none when
    // nobody is invited to a match still in play.
    std::optional<double> invitedSince;

    static PendingTimeouts of(const kit::TurnBasedMatch& match);
};

} // namespace velmora::matchservice
