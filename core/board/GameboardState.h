#pragma once

#include "core/board/BoardValues.h"
#include "core/board/TileChange.h"
#include "core/board/TilePosition.h"

#include <cstdint>
#include <type_traits>

// The whole board as one flat 76-byte value, copied with one memory copy.
namespace velmora {

struct GameboardState {
    static constexpr int squareCount = 25;
    static constexpr int maxSide = 5;

    std::uint8_t tileNumberBySide = 0;
    std::uint8_t types[squareCount] = {};
    std::uint8_t states[squareCount] = {};
    std::uint8_t subStates[squareCount] = {};

    // The one bounds test of the game. A side above five (bad input) is still kept inside the 25
    // entries by the index test.
    static constexpr bool isOnBoard(TilePosition position, unsigned side) {
        const int x = position.x;
        const int y = position.y;
        const int n = static_cast<int>(side);
        return x >= 0 && y >= 0 && x < n && y < n && y * n + x < squareCount;
    }
    constexpr bool isOnBoard(TilePosition position) const { return isOnBoard(position, tileNumberBySide); }

    constexpr std::uint8_t typeAtPosition(TilePosition p) const { return read(types, p); }
    constexpr std::uint8_t stateAtPosition(TilePosition p) const { return read(states, p); }
    constexpr std::uint8_t subStateAtPosition(TilePosition p) const { return read(subStates, p); }

    constexpr void setTypeAtPosition(std::uint8_t type, TilePosition p) { write(types, type, p); }
    constexpr void setStateAtPosition(std::uint8_t state, TilePosition p) { write(states, state, p); }
    constexpr void setSubStateAtPosition(std::uint8_t subState, TilePosition p) {
        write(subStates, subState, p);
    }

    // Writes every change in order; changes of an unknown kind or off the board are skipped.
    constexpr void applyChanges(const TileChanges& changes) {
        for (const TileChange& change : changes) {
            if (change.kind == TileChangeKindState) {
                setStateAtPosition(change.state, change.position);
            } else if (change.kind == TileChangeKindSubState) {
                setSubStateAtPosition(change.subState, change.position);
            }
        }
    }

    constexpr bool operator==(const GameboardState&) const = default;

private:
    constexpr int indexOf(TilePosition p) const { return p.y * tileNumberBySide + p.x; }
    constexpr std::uint8_t read(const std::uint8_t (&entries)[squareCount], TilePosition p) const {
        return isOnBoard(p) ? entries[indexOf(p)] : 0;
    }
    constexpr void write(std::uint8_t (&entries)[squareCount], std::uint8_t value, TilePosition p) {
        if (isOnBoard(p)) entries[indexOf(p)] = value;
    }
};

static_assert(sizeof(GameboardState) == 76);
static_assert(std::is_trivially_copyable_v<GameboardState> && std::is_standard_layout_v<GameboardState>);

} // namespace velmora
