#pragma once

#include "core/board/BoardValues.h"
#include "core/board/TilePosition.h"

#include <cstdint>
#include <type_traits>

// One play: a tile placed on a square (regular) or a rampart built on an own tile (special).
namespace velmora {

struct Play {
    TilePosition position;
    std::uint8_t kind = 0;     // PlayKind; other values are kept and do nothing
    std::uint8_t subState = 0; // the rampart of a special play, 0 for a regular one

    constexpr bool operator==(const Play&) const = default;
};

static_assert(sizeof(Play) == 4 && std::is_trivially_copyable_v<Play>);

} // namespace velmora
