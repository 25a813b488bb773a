#include "core/rules/BlockingSituation.h"

#include "core/board/BoardValues.h"
#include "core/board/PlayMirror.h"
#include "core/rules/BoardMask.h"

namespace velmora {

namespace {

// The square (x, y) of player 1's frame on the real board of the given player.
TilePosition realPosition(int x, int y, unsigned playerTurn) {
    return playerTurn == 0 ? makeTilePosition(x, y) : makeTilePosition(y, x);
}

bool holdsWallRampart(const GameboardState& board, TilePosition position, unsigned playerTurn,
                      std::uint8_t rampart) {
    return board.stateAtPosition(position) == ownTileForPlayerTurn(playerTurn) &&
           board.subStateAtPosition(position) == rampart;
}

// The squares of a wall's column part and row part on the real board of each player, full-size board.
struct WallSquares {
    BoardMask::Mask column[2][blockingPatterns.size()] = {};
    BoardMask::Mask row[2][blockingPatterns.size()] = {};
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
            }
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

    const bool inColumnPart =
        px == columnX && py <= lastColumnRow && subStateInPlayer1Frame == TileSubStateRampartRight;
    const bool inRowPart =
        py == rowY && px >= firstRowColumn && subStateInPlayer1Frame == TileSubStateRampartUp;
    if (!inColumnPart && !inRowPart) return false;

    const std::uint8_t columnRampart = playerTurn == 0 ? TileSubStateRampartRight : TileSubStateRampartDown;
    for (int row = 0; row <= lastColumnRow; ++row) {
        if (px == columnX && py == row) continue;
        if (!holdsWallRampart(gameboardState, realPosition(columnX, row, playerTurn), playerTurn,
                              columnRampart)) {
            return false;
        }
    }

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
    if (side != GameboardState::maxSide || playerTurn > 1 || !gameboardState.isOnBoard(play.position))
        return closesBlockingWall(play, playerTurn, gameboardState);

    const Play framed = playInPlayer1Frame(play, playerTurn);
    // The played square is not read: the rest of the wall must already hold its ramparts.
    const BoardMask::Mask others = ~BoardMask::bit(play.position, side);
    BoardMask::Mask ownTiles = 0;
    bool ownTilesRead = false;
    for (std::size_t i = 0; i < blockingPatterns.size(); ++i) {
        const std::uint32_t pattern = blockingPatterns[i];
        const int columnX = pattern & 0xff;
        const int lastColumnRow = (pattern >> 8) & 0xff;
        const int rowY = (pattern >> 16) & 0xff;
        const int firstRowColumn = (pattern >> 24) & 0xff;
        const TilePosition p = framed.position;
        const bool inColumnPart =
            p.x == columnX && p.y <= lastColumnRow && framed.subState == TileSubStateRampartRight;
        const bool inRowPart =
            p.y == rowY && p.x >= firstRowColumn && framed.subState == TileSubStateRampartUp;
        if (!inColumnPart && !inRowPart) continue;

        if (!ownTilesRead) {
            ownTiles = BoardMask::ofState(gameboardState, ownTileForPlayerTurn(playerTurn));
            ownTilesRead = true;
        }
        const std::uint8_t columnRampart =
            playerTurn == 0 ? TileSubStateRampartRight : TileSubStateRampartDown;
        const std::uint8_t rowRampart = playerTurn == 0 ? TileSubStateRampartUp : TileSubStateRampartLeft;
        const BoardMask::Mask column = kWallSquares.column[playerTurn][i] & others;
        const BoardMask::Mask row = kWallSquares.row[playerTurn][i] & others;
        if ((column & ~(ownTiles & BoardMask::ofSubState(gameboardState, columnRampart))) != 0) continue;
        if ((row & ~(ownTiles & BoardMask::ofSubState(gameboardState, rowRampart))) != 0) continue;
        return true;
    }
    return false;
}

} // namespace velmora
