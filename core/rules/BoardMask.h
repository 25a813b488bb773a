#pragma once

#include "core/board/GameboardState.h"

#include <cstddef>

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Sets of squares as bits (bit y × side + x) for boards of up to 5 × 5, so that the rules can ask
// "is any own piece next to this square" or "does this group still reach its king" in a few
// instructions inside the computer player's search.
namespace velmora::BoardMask {

using Mask = std::uint32_t;

// Boards larger than this (only from bad input) take the square-by-square road.
constexpr bool fits(unsigned side) { return side <= GameboardState::maxSide; }

constexpr Mask bit(TilePosition position, unsigned side) {
    return Mask{1} << (position.y * static_cast<int>(side) + position.x);
}

constexpr Mask allSquares(unsigned side) { return (Mask{1} << (side * side)) - 1; }

constexpr Mask column(unsigned x, unsigned side) {
    Mask mask = 0;
    for (unsigned y = 0; y < side; ++y) mask |= Mask{1} << (y * side + x);
    return mask;
}

// The squares holding exactly this state.
inline Mask ofState(const GameboardState& board, std::uint8_t state) {
    const unsigned count = board.tileNumberBySide * board.tileNumberBySide;
#if defined(__SSE2__)
    // The 32 bytes from the states' start stay inside the record (the sub-states follow them).
    static_assert(offsetof(GameboardState, states) + 32 <= sizeof(GameboardState));
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(state));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&board) + offsetof(GameboardState, states);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16));
    const Mask mask = static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, wanted))) |
                      static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, wanted))) << 16;
    return mask & allSquares(count <= 25 ? board.tileNumberBySide : 0);
#else
    Mask mask = 0;
    for (unsigned i = 0; i < count; ++i) mask |= Mask{board.states[i] == state} << i;
    return mask;
#endif
}

inline constexpr Mask kLeftColumns[] = {0, column(0, 1), column(0, 2), column(0, 3), column(0, 4), column(0, 5)};
inline constexpr Mask kRightColumns[] = {0, column(0, 1), column(1, 2), column(2, 3), column(3, 4), column(4, 5)};

// The squares orthogonally next to any square of the set.
constexpr Mask neighbours(Mask mask, unsigned side) {
    if (side == 0) return 0;
    const Mask leftColumn = kLeftColumns[side];
    const Mask rightColumn = kRightColumns[side];
    return (((mask & ~rightColumn) << 1) | ((mask & ~leftColumn) >> 1) | (mask << side) | (mask >> side)) &
           allSquares(side);
}

// The squares of `through` joined to `seeds` by steps inside `through`.
constexpr Mask connected(Mask seeds, Mask through, unsigned side) {
    Mask reached = seeds & through;
    for (;;) {
        const Mask grown = (reached | neighbours(reached, side)) & through;
        if (grown == reached) return reached;
        reached = grown;
    }
}

} // namespace velmora::BoardMask
