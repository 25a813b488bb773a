// One page of the matches a player lists, and where the next page starts when more follow.
#pragma once

#include "kit/gamekit/TurnBasedMatch.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::matchservice {

struct MatchListPage {
    std::vector<kit::TurnBasedMatch> matches;
    // An opaque position, handed back to read the page after this one.
    std::optional<std::int64_t> next;
};

} // namespace velmora::matchservice
