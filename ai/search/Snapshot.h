#pragma once

#include "ai/search/Evals.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"

#include <cstdint>
#include <type_traits>

// One node of the breadth search: a board with the plays of the turn made so far and their scores.
namespace velmora {

struct Snapshot {
    GameboardState board;
    Node node;
    bool isRoot;
    Evals evals;
    std::uint8_t ownBonus;      // extra plays the mover has earned for its next turn
    std::uint8_t opponentBonus; // extra plays handed to the opponent for its next turn
};

static_assert(std::is_trivially_copyable_v<Snapshot>);

} // namespace velmora
