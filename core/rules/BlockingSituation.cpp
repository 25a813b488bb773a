/*
 * Decides whether a rampart play completes one of the seven blocking walls.
 * blockingSituationMatches reads one wall square by square in player 1's frame and swaps x and y
 * to find player 2's real squares; closesBlockingWall tries every wall.
 * closesBlockingWallWithMasks answers from compile-time bit sets in kWallSquares on the full-size
 * board and hands every other board to closesBlockingWall. Neither road reads the played square.
 */
#include "core/rules/BlockingSituation.h"

#include "core/board/BoardValues.h"
#include "core/board/PlayMirror.h"
#include "core/rules/BoardMask.h"

namespace velmora {

namespace {

// The square (x, y) of player 1's frame on the real board of the given player.
TilePosition realPosition(int x, int y, unsigned playerTurn) {
    // Player 2's frame is player 1's mirrored on x = y, so square (3, 1) in player 1's frame is
    // read on real square (1, 3).
    return playerTurn == 0 ? makeTilePosition(x, y) : makeTilePosition(y, x);
}

bool holdsWallRampart(const GameboardState& board, TilePosition position, unsigned playerTurn,
                      std::uint8_t rampart) {
    // A wall square counts only if it holds the player's own tile and exactly the wanted rampart.
    return board.stateAtPosition(position) == ownTileForPlayerTurn(playerTurn) &&
           board.subStateAtPosition(position) == rampart;
}

// The rampart of each part of a wall on the real board: player 2's are player 1's mirrored.
constexpr std::uint8_t columnRampart(unsigned player) {
    // Mirroring on the diagonal turns a right-facing rampart into a down-facing one, and an
    // up-facing one into a left-facing one.
    return player == 0 ? TileSubStateRampartRight : TileSubStateRampartDown;
}
constexpr std::uint8_t rowRampart(unsigned player) {
    return player == 0 ? TileSubStateRampartUp : TileSubStateRampartLeft;
}

// The squares of a wall's column part and row part on the real board of each player, full-size board.
struct WallSquares {
    // Bit sets of wall i's column squares and row squares on each player's real board.
    BoardMask::Mask column[2][blockingPatterns.size()] = {};
    BoardMask::Mask row[2][blockingPatterns.size()] = {};
    // The walls a rampart played on a square may close, per player, square and rampart (Up, Down,
    // Left, Right): the column part's squares with its rampart, the row part's with its own.
    std::uint8_t wallsOfRampart[2][GameboardState::squareCount][4] = {};

    // Each pattern is decoded the same way blockingSituationMatches decodes it. For player 1,
    // pattern (0, 3, 4, 1) gives column squares (0, 0) to (0, 3), which are bits 0, 5, 10 and 15.
    // Its row squares (1, 4) to (4, 4) are bits 21 to 24. For player 2, x and y are swapped.
    constexpr WallSquares() {
        constexpr unsigned side = GameboardState::maxSide;
        for (unsigned player = 0; player < 2; ++player) {
            for (std::size_t i = 0; i < blockingPatterns.size(); ++i) {
                const std::uint32_t pattern = blockingPatterns[i];
                const unsigned columnX = pattern & 0xff;
                const unsigned lastColumnRow = (pattern >> 8) & 0xff;
                const unsigned rowY = (pattern >> 16) & 0xff;
                const unsigned firstRowColumn = (pattern >> 24) & 0xff;
                for (unsigned y = 0; y <= lastColumnRow; ++y)
                    column[player][i] |= squareBit(columnX, y, player, side);
                for (unsigned x = firstRowColumn; x < side; ++x)
                    row[player][i] |= squareBit(x, rowY, player, side);
                noteRampart(player, column[player][i], columnRampart(player), i);
                noteRampart(player, row[player][i], rowRampart(player), i);
            }
        }
    }

    constexpr void noteRampart(unsigned player, BoardMask::Mask squares, std::uint8_t rampart,
                               std::size_t wall) {
        for (unsigned index = 0; index < GameboardState::squareCount; ++index) {
            // Each wall sets its own bit, so the seven walls fit in one byte. The rampart's offset
            // from Up picks one of the four slots.
            if ((squares >> index & 1) != 0)
                wallsOfRampart[player][index][rampart - TileSubStateRampartUp] |= std::uint8_t(1u << wall);
        }
    }
    static constexpr BoardMask::Mask squareBit(unsigned x, unsigned y, unsigned player, unsigned side) {
        return player == 0 ? BoardMask::Mask{1} << (y * side + x) : BoardMask::Mask{1} << (x * side + y);
    }
};
constexpr WallSquares kWallSquares;

} // namespace

Play playInPlayer1Frame(const Play& play, unsigned playerTurn) {
    return playerTurn == 0 ? play : PlayMirror::mirroredPlay(play);
}

bool blockingSituationMatches(std::uint32_t pattern, const GameboardState& gameboardState,
                              TilePosition positionInPlayer1Frame, std::uint8_t subStateInPlayer1Frame,
                              unsigned playerTurn) {
    const int columnX = pattern & 0xff;
    const int lastColumnRow = (pattern >> 8) & 0xff;
    const int rowY = (pattern >> 16) & 0xff;
    const int firstRowColumn = (pattern >> 24) & 0xff;
    const int px = positionInPlayer1Frame.x;
    const int py = positionInPlayer1Frame.y;

    // The play must lie on the wall with that part's rampart in player 1's frame: facing right in
    // the column part, facing up in the row part.
    const bool inColumnPart =
        px == columnX && py <= lastColumnRow && subStateInPlayer1Frame == TileSubStateRampartRight;
    const bool inRowPart =
        py == rowY && px >= firstRowColumn && subStateInPlayer1Frame == TileSubStateRampartUp;
    if (!inColumnPart && !inRowPart) return false;

    const std::uint8_t columnRampart = playerTurn == 0 ? TileSubStateRampartRight : TileSubStateRampartDown;
    for (int row = 0; row <= lastColumnRow; ++row) {
        // The played square is skipped, so the board may still hold that square's state from
        // before the play.
        if (px == columnX && py == row) continue;
        if (!holdsWallRampart(gameboardState, realPosition(columnX, row, playerTurn), playerTurn,
                              columnRampart)) {
            return false;
        }
    }

    // A row part that starts beyond column 4 is empty, so the column part alone decides.
    if (firstRowColumn > 4) return true;
    const std::uint8_t rowRampart = playerTurn == 0 ? TileSubStateRampartUp : TileSubStateRampartLeft;
    for (int column = 4; column >= firstRowColumn; --column) {
        if (px == column && py == rowY) continue;
        if (!holdsWallRampart(gameboardState, realPosition(column, rowY, playerTurn), playerTurn,
                              rowRampart)) {
            return false;
        }
    }
    return true;
}

bool closesBlockingWall(const Play& play, unsigned playerTurn, const GameboardState& gameboardState) {
    const Play framed = playInPlayer1Frame(play, playerTurn);
    for (std::uint32_t pattern : blockingPatterns) {
        if (blockingSituationMatches(pattern, gameboardState, framed.position, framed.subState, playerTurn)) {
            return true;
        }
    }
    return false;
}

bool closesBlockingWallWithMasks(const Play& play, unsigned playerTurn,
                                 const GameboardState& gameboardState) {
    const unsigned side = gameboardState.tileNumberBySide;
    // Another side, a player turn above 1 or a square off the board would go outside the tables,
    // so these cases take the square-by-square road.
    if (side != GameboardState::maxSide || playerTurn > 1 || !gameboardState.isOnBoard(play.position))
        return closesBlockingWall(play, playerTurn, gameboardState);
    if (play.subState < TileSubStateRampartUp || play.subState > TileSubStateRampartRight) return false;

    // Row-major index: square (2, 3) on the side-5 board is 17.
    const unsigned index =
        static_cast<unsigned>(play.position.y) * side + static_cast<unsigned>(play.position.x);
    unsigned walls = kWallSquares.wallsOfRampart[playerTurn][index][play.subState - TileSubStateRampartUp];
    if (walls == 0) return false;

    // The played square is not read: the rest of the wall must already hold its ramparts.
    const BoardMask::Mask others = ~(BoardMask::Mask{1} << index);
    const BoardMask::Mask ownTiles = BoardMask::ofState(gameboardState, ownTileForPlayerTurn(playerTurn));
    // These are the squares holding the player's own tile with the column rampart; rowHeld does
    // the same with the row rampart.
    const BoardMask::Mask columnHeld =
        ownTiles & BoardMask::ofSubState(gameboardState, columnRampart(playerTurn));
    const BoardMask::Mask rowHeld = ownTiles & BoardMask::ofSubState(gameboardState, rowRampart(playerTurn));
    // Each round tests the lowest wall bit and then clears it. For example, walls 0b0101 tests
    // wall 0, then wall 2, then stops.
    for (; walls != 0; walls &= walls - 1) {
        const unsigned wall = static_cast<unsigned>(__builtin_ctz(walls));
        // The wall closes when no square of either part, apart from the played one, lacks its own
        // tile and its rampart.
        if ((kWallSquares.column[playerTurn][wall] & others & ~columnHeld) == 0 &&
            (kWallSquares.row[playerTurn][wall] & others & ~rowHeld) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace velmora
