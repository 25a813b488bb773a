#pragma once

#include "core/board/TilePosition.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// The square changes the rules report for one play, in the order they are to be shown.
namespace velmora {

enum TileChangeKind : std::uint8_t {
    TileChangeKindState = 0,
    TileChangeKindSubState = 1,
};

struct TileChange {
    TilePosition position;
    std::uint8_t kind = TileChangeKindState;
    std::uint8_t state = 0;    // new state, for a state change
    std::uint8_t subState = 0; // new sub-state, for a sub-state change
    float delay = 0.0f;        // seconds before it is shown; 0 means at once, not animated
};

struct TileChanges {
    static constexpr std::size_t capacity = 50;

    TileChange items[capacity] = {};
    std::uint64_t count = 0;

    // Changes past the capacity are dropped.
    constexpr bool append(const TileChange& change) {
        if (count >= capacity) return false;
        items[count++] = change;
        return true;
    }

    // The items really held, whatever a producer wrote into count.
    constexpr std::size_t size() const {
        return static_cast<std::size_t>(std::min<std::uint64_t>(count, capacity));
    }
    constexpr const TileChange* begin() const { return items; }
    constexpr const TileChange* end() const { return items + size(); }
};

static_assert(std::is_trivially_copyable_v<TileChange> && std::is_trivially_copyable_v<TileChanges>);

} // namespace velmora
