#pragma once

#include "core/board/Play.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// The plays of one turn.
namespace velmora {

struct Node {
    static constexpr std::uint8_t maxPlays = 4;

    Play plays[maxPlays] = {};
    std::uint8_t count = 0;
    std::uint64_t playerTurn = 0;

    // The plays really held; a count above four (a bad archive) never reads past the array.
    constexpr unsigned playCount() const { return std::min<unsigned>(count, maxPlays); }

    // Appends when there is room; a full node keeps its plays.
    constexpr bool append(const Play& play) {
        if (count >= maxPlays) return false;
        plays[count++] = play;
        return true;
    }
};

static_assert(std::is_trivially_copyable_v<Node> && std::is_standard_layout_v<Node>);

} // namespace velmora
