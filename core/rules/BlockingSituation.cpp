#include "core/rules/BlockingSituation.h"

#include "core/board/BoardValues.h"
#include "core/board/PlayMirror.h"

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

} // namespace velmora
