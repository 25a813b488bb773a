#pragma once

#include "core/rules/BlockingSituation.h"
#include "core/rules/BoardConsistency.h"
#include "core/rules/Rules.h"

// Plays applied in place with bit sets: the road the search takes millions of times.
// Part of Rules.h, which includes it at its end; include Rules.h rather than this file.
namespace velmora {

// Debug builds check the board after every play; release builds neither copy nor check anything.
inline PlayOutcome Rules::applyPlayInPlacePlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                                                   GameboardState& gameboardState) {
    return applyInPlace(play, playerTurn, gameboardState, 0);
}

inline PlayOutcome Rules::applyInPlace(const Play& play, unsigned playerTurn, GameboardState& gameboardState,
                                       BoardMask::Mask stealsCapturingNothing) {
#ifdef NDEBUG
    return applyPlayInPlaceUnchecked(play, playerTurn, gameboardState, stealsCapturingNothing);
#else
    const GameboardState before = gameboardState;
    const PlayOutcome outcome =
        applyPlayInPlaceUnchecked(play, playerTurn, gameboardState, stealsCapturingNothing);
    BoardConsistency::requireConsistentAfterPlay(before, play, playerTurn, outcome, gameboardState);
    return outcome;
#endif
}

inline PlayOutcome Rules::applyPlayInPlaceUnchecked(const Play& play, unsigned playerTurn,
                                                    GameboardState& gameboardState,
                                                    BoardMask::Mask stealsCapturingNothing) {
    if (suitsMasks(play, gameboardState))
        return outcomeWithMasks(play, playerTurn, gameboardState, &gameboardState, stealsCapturingNothing);
    return outcomeWithChangeLists(play, playerTurn, gameboardState, &gameboardState);
}

inline PlayOutcome Rules::outcomeOfPlayPlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                                                const GameboardState& gameboardState) {
    if (suitsMasks(play, gameboardState))
        return outcomeWithMasks(play, playerTurn, gameboardState, nullptr, 0);
    return outcomeWithChangeLists(play, playerTurn, gameboardState, nullptr);
}

inline bool Rules::suitsMasks(const Play& play, const GameboardState& gameboardState) {
    return gameboardState.tileNumberBySide > 0 && BoardMask::fits(gameboardState.tileNumberBySide) &&
           gameboardState.isOnBoard(play.position);
}

inline BoardMask::Mask Rules::capturedBySteal(TilePosition position, unsigned playerTurn,
                                              const GameboardState& gameboardState, unsigned& groupCount) {
    const unsigned side = gameboardState.tileNumberBySide;
    return capturedByStealOfMasks(BoardMask::bit(position, side),
                                  BoardMask::ofState(gameboardState, opponentTileForPlayerTurn(playerTurn)),
                                  BoardMask::ofState(gameboardState, opponentKingForPlayerTurn(playerTurn)),
                                  side, groupCount);
}

namespace detail {

// The opponent tiles still joined to their king grow from the king's side, and beside them the group of
// one neighbour of the stolen square not yet known to be joined: a cut-off group is most often a few
// tiles, closed long before the king's side has filled. The group is joined once it meets the king's
// side; once the king's side stops growing, every neighbour left out is cut off.
[[gnu::always_inline]] inline BoardMask::Mask capturedByStealOnSide(BoardMask::Mask stolen,
                                                                    BoardMask::Mask opponentTiles,
                                                                    BoardMask::Mask opponentKing,
                                                                    unsigned side, unsigned& groupCount) {
    using BoardMask::Mask;
    groupCount = 0;
    opponentTiles &= ~stolen;
    const Mask besideStolen = BoardMask::neighbours(stolen, side) & opponentTiles;
    if (besideStolen == 0) return 0;

    Mask joinedToKing = BoardMask::neighbours(opponentKing, side) & opponentTiles;
    Mask pending = besideStolen & ~joinedToKing;
    Mask captured = 0;
    Mask group = pending & (~pending + 1);
    while (pending != 0) {
        const Mask grownGroup = (group | BoardMask::neighbours(group, side)) & opponentTiles;
        if ((grownGroup & joinedToKing) != 0) {
            joinedToKing |= grownGroup;
            pending &= ~grownGroup;
            group = pending & (~pending + 1);
            continue;
        }
        if (grownGroup == group) {
            captured |= group;
            ++groupCount;
            pending &= ~group;
            group = pending & (~pending + 1);
            continue;
        }
        group = grownGroup;

        const Mask grownJoined = (joinedToKing | BoardMask::neighbours(joinedToKing, side)) & opponentTiles;
        if (grownJoined == joinedToKing) break;
        joinedToKing = grownJoined;
        pending &= ~joinedToKing;
        if ((group & joinedToKing) != 0) {
            joinedToKing |= group;
            pending &= ~group;
            group = pending & (~pending + 1);
        }
    }

    // The king's side is complete: what is still pending is cut off, group by group.
    while (pending != 0) {
        const Mask cutOff = BoardMask::connected(pending & (~pending + 1), opponentTiles, side);
        captured |= cutOff;
        pending &= ~cutOff;
        ++groupCount;
    }
    return captured;
}

} // namespace detail

// The fast road of capturedByStealGroupByGroup, bound to it by RulesMasks.KingSideFillAgreesGroupByGroup.
inline BoardMask::Mask Rules::capturedByStealOfMasks(BoardMask::Mask stolen, BoardMask::Mask opponentTiles,
                                                     BoardMask::Mask opponentKing, unsigned side,
                                                     unsigned& groupCount) {
    // The game's own side gets its shifts and edge masks as constants in every step of the fill.
    if (side == GameboardState::maxSide)
        return detail::capturedByStealOnSide(stolen, opponentTiles, opponentKing, GameboardState::maxSide,
                                             groupCount);
    return detail::capturedByStealOnSide(stolen, opponentTiles, opponentKing, side, groupCount);
}

namespace detail {

// See Rules::stealsCapturingNothing.
constexpr BoardMask::Mask stealsCapturingNothingOnSide(BoardMask::Mask opponentTiles,
                                                       BoardMask::Mask opponentKing,
                                                       BoardMask::Mask joinedToKing, unsigned side) {
    using BoardMask::fromNeighbour;
    using BoardMask::Mask;
    const Mask through = opponentTiles | opponentKing;
    const Mask up = fromNeighbour<0, -1>(through, side);
    const Mask right = fromNeighbour<1, 0>(through, side);
    const Mask down = fromNeighbour<0, 1>(through, side);
    const Mask left = fromNeighbour<-1, 0>(through, side);
    // Two side neighbours next to each other round the square are joined through their corner.
    const Mask upRight = up & right & fromNeighbour<1, -1>(through, side);
    const Mask rightDown = right & down & fromNeighbour<1, 1>(through, side);
    const Mask downLeft = down & left & fromNeighbour<-1, 1>(through, side);
    const Mask leftUp = left & up & fromNeighbour<-1, -1>(through, side);
    // Going round the square, a run of joined neighbours starts at each one not joined to the one
    // before it; one run (or none) means they are all joined without the square.
    const Mask startsUp = up & ~leftUp;
    const Mask startsRight = right & ~upRight;
    const Mask startsDown = down & ~rightDown;
    const Mask startsLeft = left & ~downLeft;
    const Mask twoRuns = (startsUp & startsRight) | (startsDown & startsLeft) |
                         ((startsUp | startsRight) & (startsDown | startsLeft));
    return opponentTiles & joinedToKing & ~twoRuns;
}

} // namespace detail

// A tile joined to its king is reached from the king through one of its side neighbours (or from the
// king itself). When those neighbours stay joined to each other round the tile without it, every one
// of them still reaches the king once it is stolen: nothing is cut off. The other steals may capture;
// bound by RulesMasks.StealsCapturingNothingCaptureNothing.
inline BoardMask::Mask Rules::stealsCapturingNothing(BoardMask::Mask opponentTiles,
                                                     BoardMask::Mask opponentKing, unsigned side) {
    const BoardMask::Mask through = opponentTiles | opponentKing;
    // The fill from the king takes the game's own side as a constant in every step.
    const BoardMask::Mask joinedToKing =
        side == GameboardState::maxSide ? BoardMask::connected(opponentKing, through, GameboardState::maxSide)
                                        : BoardMask::connected(opponentKing, through, side);
    return stealsCapturingNothingOfJoined(opponentTiles, opponentKing, joinedToKing, side);
}

inline BoardMask::Mask Rules::stealsCapturingNothingOfJoined(BoardMask::Mask opponentTiles,
                                                             BoardMask::Mask opponentKing,
                                                             BoardMask::Mask joinedToKing, unsigned side) {
    if (side == GameboardState::maxSide)
        return detail::stealsCapturingNothingOnSide(opponentTiles, opponentKing, joinedToKing,
                                                    GameboardState::maxSide);
    return detail::stealsCapturingNothingOnSide(opponentTiles, opponentKing, joinedToKing, side);
}

inline void Rules::takeOverSquares(BoardMask::Mask squares, std::uint8_t ownTile,
                                   GameboardState& gameboardState) {
    while (squares != 0) {
        const int index = __builtin_ctz(squares);
        squares &= squares - 1;
        if (isRampart(gameboardState.subStates[index])) gameboardState.subStates[index] = TileSubStateNone;
        gameboardState.states[index] = ownTile;
    }
}

// Fast road of the plays applied in place; the reference road is outcomeWithChangeLists
// (RulesInPlace.cpp), the change lists the game shows. Both must leave the same board and counts for
// every offered play: bound by RulesInPlace.AgreesWithTheChangeLists.
// Everything is read before anything is written, so after may be the board itself.
inline PlayOutcome Rules::outcomeWithMasks(const Play& play, unsigned playerTurn,
                                           const GameboardState& gameboardState, GameboardState* after,
                                           BoardMask::Mask stealsCapturingNothing) {
    PlayOutcome outcome;
    const int index = play.position.y * gameboardState.tileNumberBySide + play.position.x;
    if (play.kind == PlayKindRegular) {
        const std::uint8_t state = gameboardState.states[index];
        outcome.capturesKing = state == opponentKingForPlayerTurn(playerTurn);
        const bool steal = state == opponentTileForPlayerTurn(playerTurn);
        BoardMask::Mask captured = 0;
        if (steal && (stealsCapturingNothing >> index & 1) == 0) {
            captured = capturedBySteal(play.position, playerTurn, gameboardState, outcome.groupCount);
            for (BoardMask::Mask rest = captured; rest != 0; rest &= rest - 1)
                ++outcome.capturedCount;
        }
        if (after != nullptr) {
            const std::uint8_t ownTile = ownTileForPlayerTurn(playerTurn);
            after->states[index] = ownTile;
            takeOverSquares(captured, ownTile, *after);
            // A stolen tile always loses its rampart.
            if (steal) after->subStates[index] = TileSubStateNone;
        }
    } else if (play.kind == PlayKindSpecial) {
        if (after != nullptr && isRampart(play.subState)) after->subStates[index] = play.subState;
        outcome.closesWall =
            closesBlockingWallWithMasks(play, playerTurn, after != nullptr ? *after : gameboardState);
    }
    return outcome;
}

} // namespace velmora
