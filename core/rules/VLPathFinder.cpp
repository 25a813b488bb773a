/*
 * Collects the four-way connected group of tiles that share the start square's state, depth first,
 * and gives up as soon as any tile of the group touches the matching king. findGroup resets the
 * square-to-index table, seeds the open list with the start at distance 0 and starts the recursive
 * visit, which appends each new tile and lowers the step count of any tile it reaches again by a
 * shorter road. The list, indexBySquare_, state_ and king_ are shared by every level of the
 * recursion, so findGroup must set them up before each search.
 */
#include "core/rules/VLPathFinder.h"

#include "core/board/BoardValues.h"

#include <algorithm>
#include <iterator>

namespace velmora {

namespace {

constexpr int neighbourOffsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}; // left, up, right, down

} // namespace

bool VLPathFinder::findGroup(TilePosition start, AStarOpenList& list) {
    const GameboardState& board = *gameboardState_;
    state_ = board.stateAtPosition(start);
    // A player 1 tile or king looks for player 1's king; any other start state, an empty square
    // included, looks for player 2's king.
    king_ = (state_ == TileStateKingPlayer1 || state_ == TileStatePlayer1) ? TileStateKingPlayer1
                                                                           : TileStateKingPlayer2;
    // Every square is marked unseen, so indices left by an earlier search on this finder are never
    // taken as list entries.
    std::fill(std::begin(indexBySquare_), std::end(indexBySquare_), -1);
    list.count = 0;
    list.items[0] = AStarTile{start, -1, 0};
    list.count = 1;
    if (board.isOnBoard(start)) indexBySquare_[start.y * board.tileNumberBySide + start.x] = 0;
    // True only when the whole group was walked without meeting the king.
    return checkoutAdjacentTilesTileNumberBySideOpenList(0, board.tileNumberBySide, list) != 1;
}

int VLPathFinder::checkoutAdjacentTilesTileNumberBySideOpenList(std::size_t current, unsigned side,
                                                                AStarOpenList& list) {
    const GameboardState& board = *gameboardState_;
    const TilePosition position = list.items[current].position;
    for (const auto& offset : neighbourOffsets) {
        const TilePosition next = makeTilePosition(position.x + offset[0], position.y + offset[1]);
        if (!GameboardState::isOnBoard(next, side)) continue;
        const std::uint8_t state = board.stateAtPosition(next);
        // Reaching the king ends the search at once: the 1 is passed up through every open call,
        // so a group touching its king is never completed.
        if (state == king_) return 1;
        if (state != state_) continue;

        const unsigned distance = list.items[current].distance + 1u;
        const int square = next.y * static_cast<int>(side) + next.x;
        const int known = indexBySquare_[square];
        std::size_t index;
        if (known >= 0) {
            AStarTile& tile = list.items[known];
            // A tile listed at distance 4 and reached now at 2 is lowered to 2 and visited again.
            // An equal or longer road is skipped, which also keeps the recursion from going round
            // in circles.
            if (tile.distance <= distance) continue;
            // Reached by a shorter road: lower it and spread the shorter distances from there.
            tile.distance = static_cast<std::uint8_t>(distance);
            tile.parent = static_cast<std::int8_t>(current);
            index = static_cast<std::size_t>(known);
        } else {
            if (list.count >= AStarOpenList::capacity) continue;
            index = static_cast<std::size_t>(list.count++);
            list.items[index] =
                AStarTile{next, static_cast<std::int8_t>(current), static_cast<std::uint8_t>(distance)};
            indexBySquare_[square] = static_cast<std::int8_t>(index);
        }
        if (checkoutAdjacentTilesTileNumberBySideOpenList(index, side, list) == 1) return 1;
    }
    return 0;
}

} // namespace velmora
