#pragma once

#include "core/board/GameboardState.h"
#include "core/board/Play.h"

#include <array>
#include <cstdint>

// The seven rampart walls around the opponent king's corner that win the game.
namespace velmora {

// Bytes from the lowest: X, Y - 1, Y, X + 1 of a wall made of a column part at column X (rows 0 to
// Y - 1, ramparts facing right) and a row part at row Y (columns X + 1 to 4, ramparts facing up),
// given for player 1; player 2's walls are the same mirrored on the diagonal x = y.
constexpr std::uint32_t blockingPattern(std::uint8_t x, std::uint8_t yMinusOne, std::uint8_t y,
                                        std::uint8_t xPlusOne) {
    return std::uint32_t{x} | std::uint32_t{yMinusOne} << 8 | std::uint32_t{y} << 16 |
           std::uint32_t{xPlusOne} << 24;
}

// In the order they are tested.
inline constexpr std::array<std::uint32_t, 7> blockingPatterns = {
    blockingPattern(0, 3, 4, 1), blockingPattern(2, 1, 2, 3), blockingPattern(3, 2, 3, 4),
    blockingPattern(1, 0, 1, 2), blockingPattern(3, 1, 2, 4), blockingPattern(2, 0, 1, 3),
    blockingPattern(3, 0, 1, 4),
};

// Whether the play (its square and rampart given in player 1's frame) places the last rampart of the
// wall. The played square is not read; every other square of the wall is read on the real board.
bool blockingSituationMatches(std::uint32_t pattern, const GameboardState& gameboardState,
                              TilePosition positionInPlayer1Frame, std::uint8_t subStateInPlayer1Frame,
                              unsigned playerTurn);

// A play in player 1's frame: player 2's plays mirrored on the diagonal x = y.
Play playInPlayer1Frame(const Play& play, unsigned playerTurn);

// Whether the special play closes any of the seven walls.
bool closesBlockingWall(const Play& play, unsigned playerTurn, const GameboardState& gameboardState);

// The same read from bit sets, on boards of any side: the full-size board (the only one the walls fit)
// takes the fast road, bound to closesBlockingWall by RulesMasks.WallsAgreeWithTheSquareReads.
bool closesBlockingWallWithMasks(const Play& play, unsigned playerTurn, const GameboardState& gameboardState);

} // namespace velmora
