/*
 * Reference roads for plays and captures. One runs apply with its change lists to get a play's
 * counts and, when asked, the new board. One tests whether every opponent tile joins a single
 * king. One finds steal captures by flooding each neighbour group in turn.
 */
#include "core/rules/Rules.h"

namespace velmora {

// Boards the bit sets do not cover (only from bad input) take the change lists. The reference road of
// outcomeWithMasks, bound to it by RulesInPlace.AgreesWithTheChangeLists.
PlayOutcome Rules::outcomeWithChangeLists(const Play& play, unsigned playerTurn,
                                          const GameboardState& gameboardState, GameboardState* after) {
    PlayOutcome outcome;
    apply(
        play, false, nullptr, nullptr, playerTurn, gameboardState, 2,
        [after](const TileChanges& changes) {
            // A null after leaves the board untouched and yields only the counts; giving this
            // callback is still what lets apply run the bonus step that fills them.
            if (after != nullptr) after->applyChanges(changes);
        },
        [&outcome](unsigned groupCount, unsigned, bool, unsigned capturedCount) {
            outcome.groupCount = groupCount;
            outcome.capturedCount = capturedCount;
        },
        nullptr, [&outcome] { outcome.capturesKing = true; }, [&outcome] { outcome.closesWall = true; });
    return outcome;
}

bool Rules::opponentTilesAllJoinedPlayerTurnGameboardState(unsigned playerTurn,
                                                           const GameboardState& gameboardState) {
    const unsigned side = gameboardState.tileNumberBySide;
    if (side == 0 || !BoardMask::fits(side)) return false;
    const BoardMask::Mask tiles = BoardMask::ofState(gameboardState, opponentTileForPlayerTurn(playerTurn));
    const BoardMask::Mask king = BoardMask::ofState(gameboardState, opponentKingForPlayerTurn(playerTurn));
    // king & (king - 1) clears the lowest bit, so it is nonzero only for two or more kings: 0b1000
    // gives 0, while 0b1010 gives 0b1000. No king also answers false.
    if (king == 0 || (king & (king - 1)) != 0) return false;
    // With no opponent tiles this holds at once, so a lone king answers true.
    return (BoardMask::connected(king, tiles | king, side) & tiles) == tiles;
}

// Each opponent group next to the square is flooded until it touches its king; the groups that
// never do are captured. The reference road of capturedBySteal.
BoardMask::Mask Rules::capturedByStealGroupByGroup(TilePosition position, unsigned playerTurn,
                                                   const GameboardState& gameboardState,
                                                   unsigned& groupCount) {
    groupCount = 0;
    const unsigned side = gameboardState.tileNumberBySide;
    const BoardMask::Mask stolen = BoardMask::bit(position, side);
    const BoardMask::Mask opponentTiles =
        BoardMask::ofState(gameboardState, opponentTileForPlayerTurn(playerTurn)) & ~stolen;
    // The stolen square leaves opponentTiles because it becomes the player's; only opponent tiles
    // touching it can be cut off.
    BoardMask::Mask unknownNeighbours = BoardMask::neighbours(stolen, side) & opponentTiles;
    if (unknownNeighbours == 0) return 0;

    const BoardMask::Mask besideKing = BoardMask::neighbours(
        BoardMask::ofState(gameboardState, opponentKingForPlayerTurn(playerTurn)), side);
    BoardMask::Mask captured = 0;
    while (unknownNeighbours != 0) {
        // x & (~x + 1) keeps the lowest set bit: 0b10100 gives 0b00100, so each pass seeds one
        // neighbour.
        BoardMask::Mask group = unknownNeighbours & (~unknownNeighbours + 1);
        bool reachesKing = false;
        for (;;) {
            if ((group & besideKing) != 0) {
                reachesKing = true;
                break;
            }
            const BoardMask::Mask grown = (group | BoardMask::neighbours(group, side)) & opponentTiles;
            if (grown == group) break;
            group = grown;
        }
        // A captured group was grown to its full extent, so removing it drops its other neighbours
        // and counts it once. A group that met the king may stop early; its other neighbours are
        // flooded again but also reach the king.
        unknownNeighbours &= ~group;
        if (reachesKing) continue;
        captured |= group;
        ++groupCount;
    }
    return captured;
}

} // namespace velmora
