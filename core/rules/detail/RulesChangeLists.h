/*
 * Applies one play by building lists of tile changes and handing them to callbacks the caller
 * gives, without writing any board. apply appends the play to the current node and checks it
 * against the opponent's last plays. It then sends a regular play through applyRegularPlay and a
 * special play through specialPlayAtPositionToSubStateChanges. A steal goes on through stealTile,
 * captureTilesCutOffFromKing and grantBonusMoves, whose counts come back to apply's own bonus-move
 * call. Each callback may be absent, and RulesCallback calls it only when given. Capture changes
 * carry a delay that grows with the tile's step count from the stolen square.
 */
#pragma once

#include "core/rules/BlockingSituation.h"
#include "core/rules/Rules.h"
#include "core/rules/VLPathFinder.h"

#include <cstddef>
#include <cstring>

// Plays applied through change lists: the road the game shows, one change at a time.
// Part of Rules.h, which includes it at its end; include Rules.h rather than this file.
namespace velmora {

template <class Changes, class BonusMoves, class FinishedPlay, class CaptureKing, class BlockingSituation>
void Rules::apply(const Play& play, [[maybe_unused]] bool lastPlay, Node* currentNode,
                  const Node* lastOpponentNode, unsigned playerTurn, const GameboardState& gameboardState,
                  unsigned maxBonusMovesForCurrentTurn, Changes&& changes, BonusMoves&& bonusMoves,
                  FinishedPlay&& finishedPlay, CaptureKing&& captureKing,
                  BlockingSituation&& blockingSituation) {
    const Play played = play; // the caller's play may live in a node that this call extends
    if (currentNode != nullptr) currentNode->append(played);
    // Worked out before and apart from the board changes, so the bonus-move call gets it even when
    // no changes callback is given.
    const bool repeats = repeatsOpponentPlay(played, lastOpponentNode);

    // These stay zero unless a steal cuts off at least one group. The bonus-move call at the end
    // still runs with zeros for special plays, plain plays and calls without a changes callback.
    unsigned groupCount = 0;
    unsigned maxDistance = 0;
    unsigned capturedCount = 0;
    // Without a changes callback no change list is built: the node is still extended and the final
    // callbacks still run.
    if (RulesCallback::isGiven(changes)) {
        if (played.kind == PlayKindRegular) {
            applyRegularPlay(
                played.position, playerTurn, gameboardState, maxBonusMovesForCurrentTurn, changes,
                [&](unsigned groups, unsigned distance, unsigned captured) {
                    groupCount = groups;
                    maxDistance = distance;
                    capturedCount = captured;
                },
                captureKing);
        } else if (played.kind == PlayKindSpecial) {
            specialPlayAtPositionToSubStateChanges(played.position, played.subState, changes);
            // The wall test reads gameboardState as it was passed in, not the board the changes
            // callback may build.
            if (RulesCallback::isGiven(blockingSituation) &&
                closesBlockingWall(played, playerTurn, gameboardState)) {
                RulesCallback::callIfGiven(blockingSituation);
            }
        }
    }
    RulesCallback::callIfGiven(bonusMoves, groupCount, maxDistance, repeats, capturedCount);
    RulesCallback::callIfGiven(finishedPlay, static_cast<const Play&>(played));
}

template <class Changes, class BonusMoves, class CaptureKing>
void Rules::applyRegularPlay(TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
                             unsigned maxBonusMovesForCurrentTurn, Changes&& changes, BonusMoves&& bonusMoves,
                             CaptureKing&& captureKing) {
    alignas(TileChanges) ChangeListStorage storage;
    TileChanges& list = freshChangeList(storage);
    // The square turning into an own tile comes first in the list, before any capture changes and
    // before the stolen tile's rampart is cleared.
    list.append(TileChange{position, TileChangeKindState, ownTileForPlayerTurn(playerTurn), 0, 0.0f});

    const std::uint8_t state = gameboardState.stateAtPosition(position);
    // Landing on the opponent's king only reports it; the square still becomes an own tile in the
    // same list.
    if (state == opponentKingForPlayerTurn(playerTurn)) RulesCallback::callIfGiven(captureKing);
    if (state == opponentTileForPlayerTurn(playerTurn)) {
        stealTile(position, playerTurn, gameboardState, maxBonusMovesForCurrentTurn, bonusMoves,
                  [&list](const TileChange& change) { list.append(change); });
        // A stolen tile always loses its rampart.
        list.append(TileChange{position, TileChangeKindSubState, 0, TileSubStateNone, 0.0f});
    }
    RulesCallback::callIfGiven(changes, static_cast<const TileChanges&>(list));
}

template <class Changes>
void Rules::specialPlayAtPositionToSubStateChanges(TilePosition position, std::uint8_t subState,
                                                   Changes&& changes) {
    // A sub-state that is not a rampart, or a missing callback, yields no list and no call.
    if (!isRampart(subState) || !RulesCallback::isGiven(changes)) return;
    alignas(TileChanges) ChangeListStorage storage;
    TileChanges& list = freshChangeList(storage);
    list.append(TileChange{position, TileChangeKindSubState, 0, subState, 0.0f});
    RulesCallback::callIfGiven(changes, static_cast<const TileChanges&>(list));
}

template <class BonusMoves, class TileChangeBlock>
void Rules::stealTile(TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
                      unsigned maxBonusMovesForCurrentTurn, BonusMoves&& bonusMoves,
                      TileChangeBlock&& tileChange) {
    GameboardState afterSteal = gameboardState;
    // The stolen square is changed on a copy so that the flood search no longer counts it as an
    // opponent tile. Otherwise it would keep its neighbours joined to one another and to their
    // king.
    afterSteal.setStateAtPosition(ownTileForPlayerTurn(playerTurn), position);
    CaptureInfo captureInfo;
    captureTilesCutOffFromKing(position, playerTurn, afterSteal, tileChange, captureInfo);
    // Bonus moves are offered only when at least one group was cut off.
    grantBonusMoves(captureInfo, position, maxBonusMovesForCurrentTurn, bonusMoves);
}

template <class TileChangeBlock>
void Rules::captureTilesCutOffFromKing(TilePosition position, unsigned playerTurn,
                                       const GameboardState& gameboardState, TileChangeBlock&& tileChange,
                                       CaptureInfo& captureInfo) {
    captureInfo.groupCount = 0;
    captureInfo.capturedCount = 0;
    captureInfo.seenCount = 0;
    const std::uint8_t opponentTile = opponentTileForPlayerTurn(playerTurn);
    const std::uint8_t ownTile = ownTileForPlayerTurn(playerTurn);

    // The opponent tiles still joined to their king, found once: a neighbour among them keeps its group,
    // so only the groups really cut off take the flood search. This shortcut must skip exactly the
    // groups the flood search would keep: bound by RulesMasks.CapturesAgreeWithTheFloodSearch.
    const unsigned side = gameboardState.tileNumberBySide;
    const bool masked = BoardMask::fits(side);
    BoardMask::Mask joinedToKing = 0;
    if (masked) {
        const BoardMask::Mask opponentTiles = BoardMask::ofState(gameboardState, opponentTile);
        const BoardMask::Mask king =
            BoardMask::ofState(gameboardState, opponentKingForPlayerTurn(playerTurn));
        joinedToKing = BoardMask::connected(BoardMask::neighbours(king, side), opponentTiles, side);
    }

    adjacentPositionsToPositionTileNumberBySideBlock(
        position, gameboardState.tileNumberBySide, [&](TilePosition neighbour, bool&) {
            if (gameboardState.stateAtPosition(neighbour) != opponentTile) return;
            // A neighbour already joined to its king would make the flood search stop at the king,
            // so it is skipped before a finder is built.
            if (masked && (joinedToKing & BoardMask::bit(neighbour, side)) != 0) return;
            VLPathFinder finder(gameboardState);
            finder.findFromPositionOpenList(neighbour, [&](const AStarOpenList& group) {
                // The board is never changed here, so a group touching the stolen square on two
                // sides is found again from its second neighbour. Its other touching tiles were
                // stored in seen during the first find.
                if (captureInfo.hasSeen(group.items[0].position))
                    return; // captured from another side already
                unsigned groupDistance = 0;
                for (std::size_t i = 0; i < group.count && i < AStarOpenList::capacity; ++i) {
                    const AStarTile& tile = group.items[i];
                    const int dx = tile.position.x - position.x;
                    const int dy = tile.position.y - position.y;
                    // True only for the four side neighbours of the stolen square. For example, a
                    // tile at (3,2) beside (2,2) gives 1 + 0 = 1, while a diagonal one gives 2.
                    const bool touchesSquare = dx * dx + dy * dy == 1;
                    if (!(tile.position == neighbour) && touchesSquare &&
                        captureInfo.seenCount < CaptureInfo::maxGroups) {
                        captureInfo.seen[captureInfo.seenCount++] = tile.position;
                    }
                    ++captureInfo.capturedCount;
                    // The start neighbour, at distance 0, changes after 0.1 and a tile two steps
                    // on changes after 0.3, so a capture spreads outward from the stolen square.
                    const float delay = static_cast<float>((tile.distance + 1) * 0.1);
                    // The rampart is cleared with the same delay, ahead of the tile's change of
                    // owner.
                    if (isRampart(gameboardState.subStateAtPosition(tile.position))) {
                        RulesCallback::callIfGiven(
                            tileChange,
                            TileChange{tile.position, TileChangeKindSubState, 0, TileSubStateNone, delay});
                    }
                    RulesCallback::callIfGiven(
                        tileChange, TileChange{tile.position, TileChangeKindState, ownTile, 0, delay});
                    if (tile.distance > groupDistance) groupDistance = tile.distance;
                }
                // Past maxGroups the group's distance is no longer recorded and groupCount stops
                // growing, while capturedCount still counts every tile.
                if (captureInfo.groupCount < CaptureInfo::maxGroups) {
                    captureInfo.groupDistance[captureInfo.groupCount++] =
                        static_cast<std::uint8_t>(groupDistance);
                }
            });
        });
}

template <class BonusMoves>
void Rules::grantBonusMoves(const CaptureInfo& captureInfo, [[maybe_unused]] TilePosition position,
                            [[maybe_unused]] unsigned maxBonusMovesForCurrentTurn, BonusMoves&& bonusMoves) {
    if (captureInfo.groupCount == 0) return;
    RulesCallback::callIfGiven(bonusMoves, static_cast<unsigned>(captureInfo.groupCount),
                               captureInfo.maxDistance(), static_cast<unsigned>(captureInfo.capturedCount));
}

// Inline: the search asks it for every play it builds. The answers follow no pattern, so each earlier
// play is one compare of the packed bytes (square, kind, and the rampart for a special play), without
// a branch.
inline bool Rules::repeatsOpponentPlay(const Play& play, const Node* lastOpponentNode) {
    if (lastOpponentNode == nullptr) return false;
    // For a regular play the mask drops the most significant byte, which on a little-endian target
    // is byte 3, the subState, so only the first three bytes must match. A special play compares
    // all four bytes, including its kind.
    static_assert(offsetof(Play, subState) == 3);
    const auto packed = [](const Play& p) {
        std::uint32_t bytes;
        std::memcpy(&bytes, &p, sizeof bytes);
        return bytes;
    };
    const std::uint32_t compared =
        play.kind == PlayKindSpecial ? ~std::uint32_t{0} : ~(std::uint32_t{0xFF} << 24);
    const std::uint32_t wanted = packed(play);
    bool repeats = false;
    for (unsigned i = 0; i < lastOpponentNode->playCount(); ++i)
        repeats |= ((packed(lastOpponentNode->plays[i]) ^ wanted) & compared) == 0;
    return repeats;
}

} // namespace velmora
