#pragma once

#include "core/rules/Rules.h"

// The plays offered on a board: the square-by-square walk and its bit-set twin.
// Part of Rules.h, which includes it at its end; include Rules.h rather than this file.
namespace velmora {

template <class Block>
void Rules::adjacentPositionsToPositionTileNumberBySideBlock(TilePosition position, unsigned side,
                                                             Block&& block) {
    if constexpr (!RulesCallback::isNone<Block>) {
        if (!RulesCallback::isGiven(block)) return;
        bool stop = false;
        for (const auto& offset : neighbourOffsets) {
            const TilePosition next = makeTilePosition(position.x + offset[0], position.y + offset[1]);
            if (!GameboardState::isOnBoard(next, side)) continue;
            block(next, stop);
            if (stop) return;
        }
    }
}

template <class Block>
void Rules::possiblePlays(unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer,
                          const Node* lastNode, bool onlyRegularPlays, bool onlyUsefulSpecialPlays,
                          BoardArea boardArea, Block&& block) {
    if constexpr (!RulesCallback::isNone<Block>) {
        if (!RulesCallback::isGiven(block)) return;
        enumeratePlays(playerTurn, gameboardState, aiPlayer, lastNode, onlyRegularPlays,
                       onlyUsefulSpecialPlays, boardArea, block);
    }
}

// Reference road: square by square through the two play tests. Boards of up to 5 x 5 take the fast
// road, enumeratePlaysWithMasks, which must offer the same plays in the same order: bound by
// RulesMasks.EnumerationAgreesWithTheSquareTests (its expected list is this walk) and, for the board
// areas and the computer player's sides, RulesMasks.BoardAreasFilterTheEnumeration.
template <class Block>
void Rules::enumeratePlays(unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer,
                           const Node* lastNode, bool onlyRegularPlays, bool onlyUsefulSpecialPlays,
                           BoardArea boardArea, Block& block) {
    const int side = gameboardState.tileNumberBySide;
    if (BoardMask::fits(static_cast<unsigned>(side))) {
        enumeratePlaysWithMasks(playerTurn, gameboardState, aiPlayer, lastNode, onlyRegularPlays,
                                onlyUsefulSpecialPlays, boardArea, block);
        return;
    }
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            const TilePosition position = makeTilePosition(x, y);
            if (!gameboardState.isOnBoard(position)) continue;
            if (boardArea != BoardAreaAll &&
                (boardAreaOfPosition(position, playerTurn, static_cast<unsigned>(side)) & boardArea) == 0) {
                continue;
            }
            if (canRegularPlayAtPositionPlayerTurnGameboardState(position, playerTurn, gameboardState) ==
                RegularPlayCheckAllowed) {
                const Play play{position, PlayKindRegular, 0};
                block(static_cast<const Play&>(play));
            }
            if (onlyRegularPlays) continue;
            // Only an own tile on a square that takes ramparts can be fortified.
            if (gameboardState.stateAtPosition(position) != ownTileForPlayerTurn(playerTurn) ||
                gameboardState.typeAtPosition(position) == TileTypeUnfortifiable) {
                continue;
            }
            offerSpecialPlays(position, playerTurn, gameboardState, aiPlayer, lastNode,
                              onlyUsefulSpecialPlays, block);
        }
    }
}

// Fast road: the same plays in the same order as enumeratePlays, the squares picked from bit sets
// worked out once per board. Bound to it by RulesMasks.EnumerationAgreesWithTheSquareTests.
template <class Block>
void Rules::enumeratePlaysWithMasks(unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer,
                                    const Node* lastNode, bool onlyRegularPlays, bool onlyUsefulSpecialPlays,
                                    BoardArea boardArea, Block& block) {
    const unsigned side = gameboardState.tileNumberBySide;
    BoardMask::Mask inArea = BoardMask::allSquares(side);
    if (boardArea != BoardAreaAll) inArea = squaresInArea(boardArea, playerTurn, side);
    const BoardMask::Mask regular = regularPlaySquares(playerTurn, gameboardState) & inArea;
    const BoardMask::Mask fortifiable =
        onlyRegularPlays ? 0
                         : BoardMask::ofState(gameboardState, ownTileForPlayerTurn(playerTurn)) &
                               ~BoardMask::ofType(gameboardState, TileTypeUnfortifiable) & inArea;

    const BoardMask::Mask offered = regular | fortifiable;
    const BoardMask::Mask leftColumn = BoardMask::kLeftColumns[side];
    for (unsigned x = 0; x < side; ++x) {
        // Bits grow with the row inside a column, so each column comes out top to bottom.
        BoardMask::Mask squares = offered & (leftColumn << x);
        while (squares != 0) {
            const BoardMask::Mask square = squares & (~squares + 1);
            squares &= squares - 1;
            const unsigned index = static_cast<unsigned>(__builtin_ctz(square));
            const TilePosition position =
                makeTilePosition(static_cast<int>(x), static_cast<int>(BoardMask::rowOfIndex(index, side)));
            if ((regular & square) != 0) {
                const Play play{position, PlayKindRegular, 0};
                block(static_cast<const Play&>(play));
            }
            if ((fortifiable & square) != 0) {
                offerSpecialPlays(position, playerTurn, gameboardState, aiPlayer, lastNode,
                                  onlyUsefulSpecialPlays, block);
            }
        }
    }
}

// The rampart plays of an own tile on a fortifiable square.
template <class Block>
void Rules::offerSpecialPlays(TilePosition position, unsigned playerTurn,
                              const GameboardState& gameboardState, bool aiPlayer, const Node* lastNode,
                              bool onlyUsefulSpecialPlays, Block& block) {
    struct Side {
        std::uint8_t rampart;
        int dx, dy;
    };
    constexpr Side up{TileSubStateRampartUp, 0, -1};
    constexpr Side right{TileSubStateRampartRight, 1, 0};
    constexpr Side down{TileSubStateRampartDown, 0, 1};
    constexpr Side left{TileSubStateRampartLeft, -1, 0};
    constexpr Side allSides[4] = {up, right, down, left};

    const std::uint8_t facing = gameboardState.subStateAtPosition(position);
    if (!aiPlayer) {
        for (const Side& s : allSides) {
            if (s.rampart == facing) continue;
            const Play play{position, PlayKindSpecial, s.rampart};
            block(static_cast<const Play&>(play));
        }
        return;
    }
    if (nodeFortifiesSquare(lastNode, position)) return;
    // The two sides that face the opponent's corner.
    const Side aiSides[2] = {playerTurn == 0 ? right : left, playerTurn == 0 ? up : down};
    for (const Side& s : aiSides) {
        if (s.rampart == facing) continue;
        if (!GameboardState::isOnBoard(makeTilePosition(position.x + s.dx, position.y + s.dy),
                                       gameboardState.tileNumberBySide)) {
            continue; // the board's edge on that side
        }
        if (onlyUsefulSpecialPlays &&
            !isUsefulRampartSide(position, s.dx, s.dy, playerTurn, gameboardState)) {
            continue;
        }
        const Play play{position, PlayKindSpecial, s.rampart};
        block(static_cast<const Play&>(play));
    }
}

namespace detail {

// See Rules::regularPlaySquaresOfMasks; the game's own side passes its side as a constant.
[[gnu::always_inline]] inline BoardMask::Mask regularPlaySquaresOnSide(BoardMask::Mask own,
                                                                       BoardMask::Mask opponentTiles,
                                                                       const GameboardState& gameboardState,
                                                                       unsigned side) {
    using BoardMask::Mask;
    const Mask all = BoardMask::allSquares(side);
    const Mask fortified = opponentTiles & BoardMask::withRampart(gameboardState);
    const Mask besideOwn = BoardMask::neighbours(own, side);
    const Mask open = besideOwn & ~own & ~fortified;
    // Only a fortified tile next to an own piece needs its rampart's side read.
    if ((fortified & besideOwn) == 0) return open;

    const Mask ownOnTheLeft = (own & ~BoardMask::kRightColumns[side]) << 1;
    const Mask ownOnTheRight = (own & ~BoardMask::kLeftColumns[side]) >> 1;
    const Mask ownAbove = (own << side) & all;
    const Mask ownBelow = own >> side;
    const Mask reachable =
        (ownOnTheLeft & ~BoardMask::ofSubState(gameboardState, TileSubStateRampartLeft)) |
        (ownOnTheRight & ~BoardMask::ofSubState(gameboardState, TileSubStateRampartRight)) |
        (ownAbove & ~BoardMask::ofSubState(gameboardState, TileSubStateRampartUp)) |
        (ownBelow & ~BoardMask::ofSubState(gameboardState, TileSubStateRampartDown));
    return open | (fortified & reachable);
}

} // namespace detail

// Free squares and opponent pieces next to an own piece; an opponent tile with a rampart only when an
// own piece stands on a side the rampart does not face. The bit-set form of
// canRegularPlayAtPositionPlayerTurnGameboardState, bound to it by
// RulesMasks.EnumerationAgreesWithTheSquareTests.
inline BoardMask::Mask Rules::regularPlaySquares(unsigned playerTurn, const GameboardState& gameboardState) {
    const BoardMask::Mask own = BoardMask::ofState(gameboardState, ownTileForPlayerTurn(playerTurn)) |
                                BoardMask::ofState(gameboardState, ownKingForPlayerTurn(playerTurn));
    return regularPlaySquaresOfMasks(
        own, BoardMask::ofState(gameboardState, opponentTileForPlayerTurn(playerTurn)), gameboardState);
}

inline BoardMask::Mask Rules::regularPlaySquaresOfMasks(BoardMask::Mask own, BoardMask::Mask opponentTiles,
                                                        const GameboardState& gameboardState) {
    if (gameboardState.tileNumberBySide == GameboardState::maxSide)
        return detail::regularPlaySquaresOnSide(own, opponentTiles, gameboardState, GameboardState::maxSide);
    return detail::regularPlaySquaresOnSide(own, opponentTiles, gameboardState,
                                            gameboardState.tileNumberBySide);
}

} // namespace velmora
