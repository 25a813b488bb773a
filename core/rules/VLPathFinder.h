#pragma once

#include "core/board/GameboardState.h"

#include <cstdint>
#include <type_traits>

// The flood search of the captures: the group of one tile, unless it still reaches its king.
namespace velmora {

struct AStarTile {
    TilePosition position;
    std::int8_t parent = -1;   // index in the open list of the tile it was reached from; -1 for the start
    std::uint8_t distance = 0; // steps from the start tile
};

struct AStarOpenList {
    static constexpr std::size_t capacity = GameboardState::squareCount;

    AStarTile items[capacity] = {};
    std::uint64_t count = 0;
};

static_assert(std::is_trivially_copyable_v<AStarOpenList>);

class VLPathFinder {
public:
    // Keeps the pointer for the finder's life only; the board is not owned.
    explicit VLPathFinder(const GameboardState& gameboardState)
        : gameboardState_(&gameboardState) {}

    // Calls completion with the start tile's group (start first, in order of discovery, with the
    // shortest step counts from the start) when no tile of it touches the group's king; otherwise
    // does nothing.
    template <class Completion> void findFromPositionOpenList(TilePosition start, Completion&& completion) {
        AStarOpenList list;
        if (findGroup(start, list)) completion(static_cast<const AStarOpenList&>(list));
    }

    // Visits one tile of the list depth first; answers 1 when the group's king was reached.
    int checkoutAdjacentTilesTileNumberBySideOpenList(std::size_t current, unsigned side,
                                                      AStarOpenList& list);

private:
    bool findGroup(TilePosition start, AStarOpenList& list);

    const GameboardState* gameboardState_;
    std::uint8_t state_ = 0;
    std::uint8_t king_ = 0;
    std::int8_t indexBySquare_[GameboardState::squareCount] = {};
};

} // namespace velmora
