/*
 * Legality tests for regular and special plays, plus the helpers the enumeration uses to thin
 * special plays and to sort squares into board areas. The regular test refuses own pieces, applies
 * the rampart rule to a fortified opponent tile, and otherwise asks for an adjacent own tile or
 * king. The special test accepts only an own tile on a fortifiable square. Every function here
 * only reads the board.
 */
#include "core/rules/Rules.h"

namespace velmora {

namespace {

bool isOwnPiece(std::uint8_t state, unsigned playerTurn) {
    return state == ownTileForPlayerTurn(playerTurn) || state == ownKingForPlayerTurn(playerTurn);
}

// A rampart protects its tile only from the side it faces.
bool rampartLetsThrough(std::uint8_t rampart, int dx, int dy) {
    // (dx, dy) is the step from the tile to the piece being tested, so a left-facing rampart stops
    // only the piece on its left; any step other than left, right or up counts as down.
    if (dx == -1) return rampart != TileSubStateRampartLeft;
    if (dx == 1) return rampart != TileSubStateRampartRight;
    if (dy == -1) return rampart != TileSubStateRampartUp;
    return rampart != TileSubStateRampartDown;
}

} // namespace

RegularPlayCheck
Rules::canRegularPlayAtPositionPlayerTurnGameboardState(TilePosition position, unsigned playerTurn,
                                                        const GameboardState& gameboardState) {
    const std::uint8_t state = gameboardState.stateAtPosition(position);
    const std::uint8_t subState = gameboardState.subStateAtPosition(position);
    if (state == ownTileForPlayerTurn(playerTurn)) return RegularPlayCheckOwnTile;
    if (state == ownKingForPlayerTurn(playerTurn)) return RegularPlayCheckOwnKing;

    // Here only the four direct neighbours count, and each must stand on a side the rampart does
    // not face: with a left-facing rampart at (3,3), an own tile at (2,3) alone gives
    // BlockedByRampart, while one at (4,3) gives Allowed.
    if (state == opponentTileForPlayerTurn(playerTurn) && isRampart(subState)) {
        // Left, right, up, down.
        constexpr int sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& side : sides) {
            const TilePosition next = makeTilePosition(position.x + side[0], position.y + side[1]);
            if (isOwnPiece(gameboardState.stateAtPosition(next), playerTurn) &&
                rampartLetsThrough(subState, side[0], side[1])) {
                return RegularPlayCheckAllowed;
            }
        }
        return RegularPlayCheckBlockedByRampart;
    }

    bool touchesOwnPiece = false;
    // Empty squares, opponent tiles without a rampart and the opponent king are open when an
    // on-board neighbour holds an own piece; the first one found stops the walk.
    adjacentPositionsToPositionTileNumberBySideBlock(
        position, gameboardState.tileNumberBySide, [&](TilePosition next, bool& stop) {
            if (isOwnPiece(gameboardState.stateAtPosition(next), playerTurn)) {
                touchesOwnPiece = true;
                stop = true;
            }
        });
    if (touchesOwnPiece) return RegularPlayCheckAllowed;
    // An opponent king next to an own piece already returned Allowed, so OpponentKing means it is
    // out of reach.
    return state == opponentKingForPlayerTurn(playerTurn) ? RegularPlayCheckOpponentKing
                                                          : RegularPlayCheckNotAdjacent;
}

SpecialPlayCheck
Rules::canSpecialPlayAtPositionPlayerTurnGameboardState(TilePosition position, unsigned playerTurn,
                                                        const GameboardState& gameboardState) {
    // This comes before the state checks, so an unfortifiable square wins even over a king.
    if (gameboardState.isOnBoard(position) &&
        gameboardState.typeAtPosition(position) == TileTypeUnfortifiable) {
        return SpecialPlayCheckUnfortifiable;
    }
    const std::uint8_t state = gameboardState.stateAtPosition(position);
    if (state == ownKingForPlayerTurn(playerTurn)) return SpecialPlayCheckOwnKing;
    if (state == opponentKingForPlayerTurn(playerTurn)) return SpecialPlayCheckOpponentKing;
    if (state == opponentTileForPlayerTurn(playerTurn)) return SpecialPlayCheckOpponentTile;
    // Only the own tile may be fortified; an unknown state byte (a bad archive) counts as empty.
    if (state != ownTileForPlayerTurn(playerTurn)) return SpecialPlayCheckEmpty;

    switch (gameboardState.subStateAtPosition(position)) {
    case TileSubStateRampartUp:
        return SpecialPlayCheckFortifiedUp;
    case TileSubStateRampartDown:
        return SpecialPlayCheckFortifiedDown;
    case TileSubStateRampartLeft:
        return SpecialPlayCheckFortifiedLeft;
    case TileSubStateRampartRight:
        return SpecialPlayCheckFortifiedRight;
    default:
        return SpecialPlayCheckAllowed;
    }
}

bool Rules::isUsefulRampartSide(TilePosition position, int dx, int dy, unsigned playerTurn,
                                const GameboardState& gameboardState) {
    const std::uint8_t opponentTile = opponentTileForPlayerTurn(playerTurn);
    // The line is scanned to the edge, past own and empty squares; the loop ends only off the
    // board or at an opponent tile, so (dx, dy) must be a nonzero step.
    for (int step = 1;; ++step) {
        const TilePosition ahead = makeTilePosition(position.x + dx * step, position.y + dy * step);
        if (!gameboardState.isOnBoard(ahead)) break;
        if (gameboardState.stateAtPosition(ahead) == opponentTile) return true;
    }
    // The two squares diagonally ahead on that side.
    const int aheadX = position.x + dx;
    const int aheadY = position.y + dy;
    // For dx = 1 at (2,5) these are (3,4) and (3,6); for dy = -1 at (2,5) they are (1,4) and
    // (3,4).
    const TilePosition diagonals[2] = {
        dx != 0 ? makeTilePosition(aheadX, aheadY - 1) : makeTilePosition(aheadX - 1, aheadY),
        dx != 0 ? makeTilePosition(aheadX, aheadY + 1) : makeTilePosition(aheadX + 1, aheadY),
    };
    for (const TilePosition& diagonal : diagonals) {
        if (gameboardState.stateAtPosition(diagonal) == opponentTile) return true;
    }
    return false;
}

bool Rules::nodeFortifiesSquare(const Node* node, TilePosition position) {
    if (node == nullptr) return false;
    for (unsigned i = 0; i < node->playCount(); ++i) {
        if (node->plays[i].kind == PlayKindSpecial && node->plays[i].position == position) return true;
    }
    return false;
}

BoardArea boardAreaOfPosition(TilePosition position, unsigned playerTurn, unsigned side) {
    const int n = static_cast<int>(side);
    // Player 1's squares are turned half a turn, so both players share one layout. Squares off the
    // diagonal a == b form the two flanks; on the diagonal, its two ends give None. For side 9 and
    // player 0, (2,6) gives a = b = 2 with 0 < 2 < 4, so DiagonalNearOwnKing; (5,3) gives a = b =
    // 5, so DiagonalTowardsOpponent.
    const int a = playerTurn == 0 ? position.x : n - 1 - position.x;
    const int b = playerTurn == 0 ? n - 1 - position.y : position.y;
    if (a < b) return BoardAreaOneFlank;
    if (a > b) return BoardAreaOtherFlank;
    if (a > 0 && a < n / 2) return BoardAreaDiagonalNearOwnKing;
    if (a >= n / 2 && a < n - 1) return BoardAreaDiagonalTowardsOpponent;
    return BoardAreaNone;
}

BoardMask::Mask Rules::squaresInArea(BoardArea boardArea, unsigned playerTurn, unsigned side) {
    BoardMask::Mask squares = 0;
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            const TilePosition position = makeTilePosition(static_cast<int>(x), static_cast<int>(y));
            // BoardArea acts as a bit set: a square is kept when its area shares any bit with the
            // request, so a union of areas selects each of them.
            if ((boardAreaOfPosition(position, playerTurn, side) & boardArea) != 0) {
                squares |= BoardMask::bit(position, side);
            }
        }
    }
    return squares;
}

} // namespace velmora
