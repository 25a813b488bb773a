#pragma once

#include "core/board/BoardValues.h"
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
constexpr bool fits(unsigned side) {
    return side <= GameboardState::maxSide;
}

constexpr Mask bit(TilePosition position, unsigned side) {
    return Mask{1} << (position.y * static_cast<int>(side) + position.x);
}

constexpr Mask allSquares(unsigned side) {
    return (Mask{1} << (side * side)) - 1;
}

constexpr Mask column(unsigned x, unsigned side) {
    Mask mask = 0;
    for (unsigned y = 0; y < side; ++y)
        mask |= Mask{1} << (y * side + x);
    return mask;
}

namespace detail {

// The squares whose entry in the array at that offset passes the byte test (`atLeast`: entry >= value,
// else entry == value).
template <bool atLeast>
inline Mask matching(const GameboardState& board, std::size_t offset, std::uint8_t value) {
    const unsigned count = board.tileNumberBySide * board.tileNumberBySide;
    const auto* entries = reinterpret_cast<const unsigned char*>(&board) + offset;
#if defined(__SSE2__)
    // Two 16-byte loads cover the 25 entries: bytes 0 to 15, and 9 to 24 shifted up by 9, both inside
    // the record (the sub-states end it).
    static_assert(offsetof(GameboardState, subStates) + 25 == sizeof(GameboardState));
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    const auto test = [&](const unsigned char* bytes) {
        const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i passes =
            atLeast ? _mm_cmpeq_epi8(_mm_max_epu8(loaded, wanted), loaded) : _mm_cmpeq_epi8(loaded, wanted);
        return static_cast<Mask>(_mm_movemask_epi8(passes));
    };
    const Mask mask = test(entries) | test(entries + 9) << 9;
    return mask & allSquares(count <= 25 ? board.tileNumberBySide : 0);
#else
    Mask mask = 0;
    for (unsigned i = 0; i < count && i < 25; ++i) {
        mask |= Mask{atLeast ? entries[i] >= value : entries[i] == value} << i;
    }
    return mask;
#endif
}

} // namespace detail

// The squares holding exactly this state, type or sub-state.
inline Mask ofState(const GameboardState& board, std::uint8_t state) {
    return detail::matching<false>(board, offsetof(GameboardState, states), state);
}
inline Mask ofType(const GameboardState& board, std::uint8_t type) {
    return detail::matching<false>(board, offsetof(GameboardState, types), type);
}
inline Mask ofSubState(const GameboardState& board, std::uint8_t subState) {
    return detail::matching<false>(board, offsetof(GameboardState, subStates), subState);
}
// The squares whose sub-state is a rampart.
inline Mask withRampart(const GameboardState& board) {
    return detail::matching<true>(board, offsetof(GameboardState, subStates), TileSubStateRampartUp);
}

inline constexpr Mask kLeftColumns[] = {0,           column(0, 1), column(0, 2), column(0, 3), column(0, 4),
                                        column(0, 5)};
inline constexpr Mask kRightColumns[] = {0,           column(0, 1), column(1, 2), column(2, 3), column(3, 4),
                                         column(4, 5)};

// The row of each bit, per side: a table, as a division costs more than the rest of a square's work.
struct RowTable {
    std::uint8_t rows[GameboardState::maxSide + 1][GameboardState::squareCount] = {};
    constexpr RowTable() {
        for (unsigned side = 1; side <= GameboardState::maxSide; ++side) {
            for (unsigned index = 0; index < GameboardState::squareCount; ++index) {
                rows[side][index] = static_cast<std::uint8_t>(index / side);
            }
        }
    }
};
inline constexpr RowTable kRows;

// The row of the square at a bit index, for sides up to five.
constexpr unsigned rowOfIndex(unsigned index, unsigned side) {
    return kRows.rows[side][index];
}

namespace detail {

constexpr Mask neighboursOnSide(Mask mask, unsigned side) {
    const Mask leftColumn = kLeftColumns[side];
    const Mask rightColumn = kRightColumns[side];
    return (((mask & ~rightColumn) << 1) | ((mask & ~leftColumn) >> 1) | (mask << side) | (mask >> side)) &
           allSquares(side);
}

} // namespace detail

// The squares orthogonally next to any square of the set. The game's own side gets its shifts and
// edge masks as constants: the search asks this millions of times.
constexpr Mask neighbours(Mask mask, unsigned side) {
    if (side == GameboardState::maxSide) return detail::neighboursOnSide(mask, GameboardState::maxSide);
    if (side == 0) return 0;
    return detail::neighboursOnSide(mask, side);
}

// The squares whose neighbour one step of (dx, dy) away lies in the set: the set seen from that side.
template <int dx, int dy> constexpr Mask fromNeighbour(Mask mask, unsigned side) {
    static_assert(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1);
    if constexpr (dx == 1) mask = (mask & ~kLeftColumns[side]) >> 1;
    if constexpr (dx == -1) mask = (mask & ~kRightColumns[side]) << 1;
    if constexpr (dy == 1) mask >>= side;
    if constexpr (dy == -1) mask <<= side;
    return mask & allSquares(side);
}

namespace detail {

// Column x of a full-size set as five bits, top row lowest: row y's bit moves up by 20 - 4y to bit
// 20 + y, and as no two partial products meet, nothing carries.
constexpr Mask columnOnFullSide(Mask mask, unsigned x) {
    constexpr Mask firstColumn = 0x108421; // bits 0, 5, 10, 15 and 20
    constexpr Mask gather =
        (Mask{1} << 20) | (Mask{1} << 16) | (Mask{1} << 12) | (Mask{1} << 8) | (Mask{1} << 4);
    return ((mask >> x) & firstColumn) * gather >> 20 & 0x1F;
}

} // namespace detail

// The set with rows and columns swapped: bit x × side + y stands for square (x, y), so that its bits
// in ascending order walk the board column by column, top to bottom.
constexpr Mask transposed(Mask mask, unsigned side) {
    static_assert(GameboardState::maxSide == 5);
    if (side == 5) {
        return detail::columnOnFullSide(mask, 0) | detail::columnOnFullSide(mask, 1) << 5 |
               detail::columnOnFullSide(mask, 2) << 10 | detail::columnOnFullSide(mask, 3) << 15 |
               detail::columnOnFullSide(mask, 4) << 20;
    }
    Mask swapped = 0;
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x)
            swapped |= (mask >> (y * side + x) & 1) << (x * side + y);
    }
    return swapped;
}

// The square bit of each bit of a transposed set, per side.
struct TransposedSquares {
    Mask squares[GameboardState::maxSide + 1][GameboardState::squareCount] = {};
    constexpr TransposedSquares() {
        for (unsigned side = 1; side <= GameboardState::maxSide; ++side) {
            for (unsigned bit = 0; bit < side * side; ++bit)
                squares[side][bit] = Mask{1} << (bit % side * side + bit / side);
        }
    }
};
inline constexpr TransposedSquares kTransposedSquares;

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
