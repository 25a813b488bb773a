#pragma once

#include "core/board/TilePosition.h"

// Parts of the board relative to the diagonal between the two kings, seen from one player; a bit set
// that filters the play enumeration.
namespace velmora {

using BoardArea = unsigned;

enum BoardAreaBit : unsigned {
    BoardAreaNone = 0,
    BoardAreaDiagonalNearOwnKing = 2,
    BoardAreaOneFlank = 4,
    BoardAreaOtherFlank = 8,
    BoardAreaDiagonalTowardsOpponent = 16,
    BoardAreaAll = 30, // the whole board, the two king corners included
};

// The area bit of a square for the given player; BoardAreaNone for the two king corners.
BoardArea boardAreaOfPosition(TilePosition position, unsigned playerTurn, unsigned side);

} // namespace velmora
