#pragma once

#include <cstdint>

// One square of the board: x is the column (0 at the left), y the row (0 at the top).
namespace velmora {

struct TilePosition {
    std::int8_t x = 0;
    std::int8_t y = 0;

    constexpr bool operator==(const TilePosition&) const = default;
};

static_assert(sizeof(TilePosition) == 2);

constexpr TilePosition makeTilePosition(int x, int y) {
    return TilePosition{static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
}

} // namespace velmora
