#pragma once

#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/board/Play.h"
#include "core/board/TileChange.h"
#include "core/rules/BlockingSituation.h"
#include "core/rules/BoardArea.h"
#include "core/rules/BoardMask.h"
#include "core/rules/CaptureInfo.h"
#include "core/rules/PlayCheck.h"
#include "core/rules/PlayOutcome.h"
#include "core/rules/RulesCallback.h"
#include "core/rules/VLPathFinder.h"

#include <cstdint>
#include <new>

// The rules of play: stateless tests and effects over a board record. Callbacks are any callable or
// nullptr for none; they run synchronously on the caller's thread. Nothing here allocates, so the
// search may call everything on its own copies of the board from any thread.
namespace velmora {

class Rules {
public:
    Rules() = delete;

    // ---- Legality

    static RegularPlayCheck
    canRegularPlayAtPositionPlayerTurnGameboardState(TilePosition position, unsigned playerTurn,
                                                     const GameboardState& gameboardState);

    static SpecialPlayCheck
    canSpecialPlayAtPositionPlayerTurnGameboardState(TilePosition position, unsigned playerTurn,
                                                     const GameboardState& gameboardState);

    // Calls block(TilePosition, bool& stop) for each neighbour on the board in the order left, up,
    // right, down; setting stop ends the walk at once.
    template <class Block>
    static void adjacentPositionsToPositionTileNumberBySideBlock(TilePosition position, unsigned side,
                                                                 Block&& block);

    // Calls block(const Play&) for every play offered to the player, column by column; the play is
    // valid only during the call. Plays left and whose turn it is are the caller's concern.
    // aiPlayer keeps only the two rampart sides facing the opponent's corner, not on the edge and not
    // on a square that lastNode already fortified; onlyUsefulSpecialPlays further keeps a side only
    // when an opponent tile lies ahead on that side.
    template <class Block>
    static void
    possiblePlaysForPlayerTurnGameboardStateAiPlayerLastNodeOnlyRegularPlaysOnlyUsefulSpecialPlaysBoardAreaBlock(
        unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer, const Node* lastNode,
        bool onlyRegularPlays, bool onlyUsefulSpecialPlays, BoardArea boardArea, Block&& block);

    template <class Block>
    static void possiblePlaysForPlayerTurnGameboardStateBlock(unsigned playerTurn,
                                                              const GameboardState& gameboardState,
                                                              Block&& block) {
        possiblePlaysForPlayerTurnGameboardStateAiPlayerLastNodeOnlyRegularPlaysOnlyUsefulSpecialPlaysBoardAreaBlock(
            playerTurn, gameboardState, false, nullptr, false, false, BoardAreaAll, block);
    }

    // ---- Applying a play

    // Applies one legal play. The board is only read: it changes through what the caller does with
    // changes(const TileChanges&). In this order: the play is appended to currentNode (when given and
    // not full); for a regular play captureKing() when it takes the king, then changes; for a special
    // play changes, then blockingSituation() when it closes a wall; then always
    // bonusMoves(groupCount, maxDistance, repeatsOpponentPlay, capturedCount) and finishedPlay(const
    // Play&). Without a changes callback nothing is applied and the bonus is all zero.
    // lastPlay and maxBonusMovesForCurrentTurn are informative: the caller applies the caps.
    template <class Changes, class BonusMoves, class FinishedPlay, class CaptureKing, class BlockingSituation>
    static void
    applyPlayLastPlayCurrentNodeLastOpponentNodePlayerTurnGameboardStateMaxBonusMovesForCurrentTurnChangesBonusMovesFinishedPlayCaptureKingBlockingSituation(
        const Play& play, bool lastPlay, Node* currentNode, const Node* lastOpponentNode, unsigned playerTurn,
        const GameboardState& gameboardState, unsigned maxBonusMovesForCurrentTurn, Changes&& changes,
        BonusMoves&& bonusMoves, FinishedPlay&& finishedPlay, CaptureKing&& captureKing,
        BlockingSituation&& blockingSituation);

    // The board and counts of applyPlay... with every callback given, without building the change
    // list: the computer player's search applies millions of plays and never shows one. The node
    // and the repeat test are the caller's.
    // Both are always inlined, as is the outcome they return: passed back through memory, its bytes
    // stall the processor on every play of the search.
    [[gnu::always_inline]] static PlayOutcome applyPlayInPlacePlayerTurnGameboardState(const Play& play,
                                                                                       unsigned playerTurn,
                                                                                       GameboardState& gameboardState);
    // The same counts, the board left alone.
    [[gnu::always_inline]] static PlayOutcome outcomeOfPlayPlayerTurnGameboardState(const Play& play,
                                                                                    unsigned playerTurn,
                                                                                    const GameboardState& gameboardState);

    // A tile on the square: one change, or for a steal the captured groups' changes and the loss of
    // the stolen tile's rampart. bonusMoves(groupCount, maxDistance, capturedCount) only when a group
    // was captured; captureKing() before changes when the square holds the opponent's king.
    template <class Changes, class BonusMoves, class CaptureKing>
    static void
    regularPlayAtPositionPlayerTurnGameboardStateMaxBonusMovesForCurrentTurnChangesBonusMovesCaptureKing(
        TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
        unsigned maxBonusMovesForCurrentTurn, Changes&& changes, BonusMoves&& bonusMoves,
        CaptureKing&& captureKing);

    // One sub-state change for a rampart (10 and up); nothing for any other sub-state.
    template <class Changes>
    static void specialPlayAtPositionToSubStateChanges(TilePosition position, std::uint8_t subState,
                                                       Changes&& changes);

    // The captures of a steal, worked out on a copy of the board that holds the new tile.
    template <class BonusMoves, class TileChangeBlock>
    static void stoleTileAtPositionPlayerTurnGameboardStateMaxBonusMovesForCurrentTurnBonusMovesTileChange(
        TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
        unsigned maxBonusMovesForCurrentTurn, BonusMoves&& bonusMoves, TileChangeBlock&& tileChange);

    // Every opponent group next to the stolen square that no longer reaches its king changes sides,
    // spreading 0.1 s per step from the square; tileChange(const TileChange&) gets each change.
    template <class TileChangeBlock>
    static void captureTilesSplitAwayFromKingPlayerTurnGameboardStateTileChangeCaptureInfo(
        TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
        TileChangeBlock&& tileChange, CaptureInfo& captureInfo);

    template <class BonusMoves>
    static void giveBonusMovesWithCaptureInfoFromPositionMaxBonusMovesForCurrentTurnBonusMoves(
        const CaptureInfo& captureInfo, TilePosition position, unsigned maxBonusMovesForCurrentTurn,
        BonusMoves&& bonusMoves);

    // Whether the play repeats one of the opponent's last plays: same square and kind, and for a
    // special play the same rampart.
    static bool repeatsOpponentPlay(const Play& play, const Node* lastOpponentNode);

    // ---- Whole turns

    // Whether the node is one of the complete turns of tiles that its player could make on the board,
    // its plays taken in any order, as the computer player's enumeration builds turns (each play
    // legal on the board the earlier ones left). A node of no plays always is.
    static bool isRegularNodePossibleGameboardState(const Node& node, const GameboardState& gameboardState);

private:
    // A change list whose items are written before they are read: only count starts at 0, so the
    // 50 items are not cleared for every play the search applies.
    using ChangeListStorage = unsigned char[sizeof(TileChanges)];
    static TileChanges& freshChangeList(ChangeListStorage& storage) {
        auto* list = std::launder(reinterpret_cast<TileChanges*>(storage));
        list->count = 0;
        return *list;
    }

    static constexpr int neighbourOffsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}; // left, up, right, down

    template <class Block>
    static void enumeratePlays(unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer,
                               const Node* lastNode, bool onlyRegularPlays, bool onlyUsefulSpecialPlays,
                               BoardArea boardArea, Block& block);
    template <class Block>
    static void enumeratePlaysWithMasks(unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer,
                                        const Node* lastNode, bool onlyRegularPlays, bool onlyUsefulSpecialPlays,
                                        BoardArea boardArea, Block& block);
    template <class Block>
    static void offerSpecialPlays(TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
                                  bool aiPlayer, const Node* lastNode, bool onlyUsefulSpecialPlays, Block& block);
    // The squares a regular play may take, for boards the bit sets cover.
    static BoardMask::Mask regularPlaySquares(unsigned playerTurn, const GameboardState& gameboardState);
    static BoardMask::Mask squaresInArea(BoardArea boardArea, unsigned playerTurn, unsigned side);
    static bool isUsefulRampartSide(TilePosition position, int dx, int dy, unsigned playerTurn,
                                    const GameboardState& gameboardState);
    static bool nodeFortifiesSquare(const Node* node, TilePosition position);

    static bool suitsMasks(const Play& play, const GameboardState& gameboardState);
    static BoardMask::Mask capturedBySteal(TilePosition position, unsigned playerTurn,
                                           const GameboardState& gameboardState, unsigned& groupCount);
    static void takeOverSquares(BoardMask::Mask squares, std::uint8_t ownTile, GameboardState& gameboardState);
    [[gnu::always_inline]] static PlayOutcome outcomeWithMasks(const Play& play, unsigned playerTurn,
                                                               const GameboardState& gameboardState,
                                                               GameboardState* after);
    static PlayOutcome outcomeWithChangeLists(const Play& play, unsigned playerTurn,
                                              const GameboardState& gameboardState, GameboardState* after);
};

// ---- Templates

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
void Rules::
    possiblePlaysForPlayerTurnGameboardStateAiPlayerLastNodeOnlyRegularPlaysOnlyUsefulSpecialPlaysBoardAreaBlock(
        unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer, const Node* lastNode,
        bool onlyRegularPlays, bool onlyUsefulSpecialPlays, BoardArea boardArea, Block&& block) {
    if constexpr (!RulesCallback::isNone<Block>) {
        if (!RulesCallback::isGiven(block)) return;
        enumeratePlays(playerTurn, gameboardState, aiPlayer, lastNode, onlyRegularPlays,
                       onlyUsefulSpecialPlays, boardArea, block);
    }
}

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
            offerSpecialPlays(position, playerTurn, gameboardState, aiPlayer, lastNode, onlyUsefulSpecialPlays, block);
        }
    }
}

// The same plays in the same order, the squares picked from bit sets worked out once per board.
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
                offerSpecialPlays(position, playerTurn, gameboardState, aiPlayer, lastNode, onlyUsefulSpecialPlays,
                                  block);
            }
        }
    }
}

// The rampart plays of an own tile on a fortifiable square.
template <class Block>
void Rules::offerSpecialPlays(TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
                              bool aiPlayer, const Node* lastNode, bool onlyUsefulSpecialPlays, Block& block) {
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
        if (onlyUsefulSpecialPlays && !isUsefulRampartSide(position, s.dx, s.dy, playerTurn, gameboardState)) {
            continue;
        }
        const Play play{position, PlayKindSpecial, s.rampart};
        block(static_cast<const Play&>(play));
    }
}

template <class Changes, class BonusMoves, class FinishedPlay, class CaptureKing, class BlockingSituation>
void Rules::
    applyPlayLastPlayCurrentNodeLastOpponentNodePlayerTurnGameboardStateMaxBonusMovesForCurrentTurnChangesBonusMovesFinishedPlayCaptureKingBlockingSituation(
        const Play& play, [[maybe_unused]] bool lastPlay, Node* currentNode, const Node* lastOpponentNode,
        unsigned playerTurn, const GameboardState& gameboardState, unsigned maxBonusMovesForCurrentTurn,
        Changes&& changes, BonusMoves&& bonusMoves, FinishedPlay&& finishedPlay, CaptureKing&& captureKing,
        BlockingSituation&& blockingSituation) {
    const Play played = play; // the caller's play may live in a node that this call extends
    if (currentNode != nullptr) currentNode->append(played);
    const bool repeats = repeatsOpponentPlay(played, lastOpponentNode);

    unsigned groupCount = 0;
    unsigned maxDistance = 0;
    unsigned capturedCount = 0;
    if (RulesCallback::isGiven(changes)) {
        if (played.kind == PlayKindRegular) {
            regularPlayAtPositionPlayerTurnGameboardStateMaxBonusMovesForCurrentTurnChangesBonusMovesCaptureKing(
                played.position, playerTurn, gameboardState, maxBonusMovesForCurrentTurn, changes,
                [&](unsigned groups, unsigned distance, unsigned captured) {
                    groupCount = groups;
                    maxDistance = distance;
                    capturedCount = captured;
                },
                captureKing);
        } else if (played.kind == PlayKindSpecial) {
            specialPlayAtPositionToSubStateChanges(played.position, played.subState, changes);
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
void Rules::
    regularPlayAtPositionPlayerTurnGameboardStateMaxBonusMovesForCurrentTurnChangesBonusMovesCaptureKing(
        TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
        unsigned maxBonusMovesForCurrentTurn, Changes&& changes, BonusMoves&& bonusMoves,
        CaptureKing&& captureKing) {
    alignas(TileChanges) ChangeListStorage storage;
    TileChanges& list = freshChangeList(storage);
    list.append(TileChange{position, TileChangeKindState, ownTileForPlayerTurn(playerTurn), 0, 0.0f});

    const std::uint8_t state = gameboardState.stateAtPosition(position);
    if (state == opponentKingForPlayerTurn(playerTurn)) RulesCallback::callIfGiven(captureKing);
    if (state == opponentTileForPlayerTurn(playerTurn)) {
        stoleTileAtPositionPlayerTurnGameboardStateMaxBonusMovesForCurrentTurnBonusMovesTileChange(
            position, playerTurn, gameboardState, maxBonusMovesForCurrentTurn, bonusMoves,
            [&list](const TileChange& change) { list.append(change); });
        // A stolen tile always loses its rampart.
        list.append(TileChange{position, TileChangeKindSubState, 0, TileSubStateNone, 0.0f});
    }
    RulesCallback::callIfGiven(changes, static_cast<const TileChanges&>(list));
}

template <class Changes>
void Rules::specialPlayAtPositionToSubStateChanges(TilePosition position, std::uint8_t subState,
                                                   Changes&& changes) {
    if (!isRampart(subState) || !RulesCallback::isGiven(changes)) return;
    alignas(TileChanges) ChangeListStorage storage;
    TileChanges& list = freshChangeList(storage);
    list.append(TileChange{position, TileChangeKindSubState, 0, subState, 0.0f});
    RulesCallback::callIfGiven(changes, static_cast<const TileChanges&>(list));
}

template <class BonusMoves, class TileChangeBlock>
void Rules::stoleTileAtPositionPlayerTurnGameboardStateMaxBonusMovesForCurrentTurnBonusMovesTileChange(
    TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
    unsigned maxBonusMovesForCurrentTurn, BonusMoves&& bonusMoves, TileChangeBlock&& tileChange) {
    GameboardState afterSteal = gameboardState;
    afterSteal.setStateAtPosition(ownTileForPlayerTurn(playerTurn), position);
    CaptureInfo captureInfo;
    captureTilesSplitAwayFromKingPlayerTurnGameboardStateTileChangeCaptureInfo(
        position, playerTurn, afterSteal, tileChange, captureInfo);
    giveBonusMovesWithCaptureInfoFromPositionMaxBonusMovesForCurrentTurnBonusMoves(
        captureInfo, position, maxBonusMovesForCurrentTurn, bonusMoves);
}

template <class TileChangeBlock>
void Rules::captureTilesSplitAwayFromKingPlayerTurnGameboardStateTileChangeCaptureInfo(
    TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
    TileChangeBlock&& tileChange, CaptureInfo& captureInfo) {
    captureInfo.groupCount = 0;
    captureInfo.capturedCount = 0;
    captureInfo.seenCount = 0;
    const std::uint8_t opponentTile = opponentTileForPlayerTurn(playerTurn);
    const std::uint8_t ownTile = ownTileForPlayerTurn(playerTurn);

    // The opponent tiles still joined to their king, found once: a neighbour among them keeps its group,
    // so only the groups really cut off take the flood search.
    const unsigned side = gameboardState.tileNumberBySide;
    const bool masked = BoardMask::fits(side);
    BoardMask::Mask joinedToKing = 0;
    if (masked) {
        const BoardMask::Mask opponentTiles = BoardMask::ofState(gameboardState, opponentTile);
        const BoardMask::Mask king = BoardMask::ofState(gameboardState, opponentKingForPlayerTurn(playerTurn));
        joinedToKing = BoardMask::connected(BoardMask::neighbours(king, side), opponentTiles, side);
    }

    adjacentPositionsToPositionTileNumberBySideBlock(
        position, gameboardState.tileNumberBySide, [&](TilePosition neighbour, bool&) {
            if (gameboardState.stateAtPosition(neighbour) != opponentTile) return;
            if (masked && (joinedToKing & BoardMask::bit(neighbour, side)) != 0) return;
            VLPathFinder finder(gameboardState);
            finder.findFromPositionOpenList(neighbour, [&](const AStarOpenList& group) {
                if (captureInfo.hasSeen(group.items[0].position))
                    return; // captured from another side already
                unsigned groupDistance = 0;
                for (std::size_t i = 0; i < group.count && i < AStarOpenList::capacity; ++i) {
                    const AStarTile& tile = group.items[i];
                    const int dx = tile.position.x - position.x;
                    const int dy = tile.position.y - position.y;
                    const bool touchesSquare = dx * dx + dy * dy == 1;
                    if (!(tile.position == neighbour) && touchesSquare &&
                        captureInfo.seenCount < CaptureInfo::maxGroups) {
                        captureInfo.seen[captureInfo.seenCount++] = tile.position;
                    }
                    ++captureInfo.capturedCount;
                    const float delay = static_cast<float>((tile.distance + 1) * 0.1);
                    if (isRampart(gameboardState.subStateAtPosition(tile.position))) {
                        RulesCallback::callIfGiven(
                            tileChange,
                            TileChange{tile.position, TileChangeKindSubState, 0, TileSubStateNone, delay});
                    }
                    RulesCallback::callIfGiven(
                        tileChange, TileChange{tile.position, TileChangeKindState, ownTile, 0, delay});
                    if (tile.distance > groupDistance) groupDistance = tile.distance;
                }
                if (captureInfo.groupCount < CaptureInfo::maxGroups) {
                    captureInfo.groupDistance[captureInfo.groupCount++] =
                        static_cast<std::uint8_t>(groupDistance);
                }
            });
        });
}

template <class BonusMoves>
void Rules::giveBonusMovesWithCaptureInfoFromPositionMaxBonusMovesForCurrentTurnBonusMoves(
    const CaptureInfo& captureInfo, [[maybe_unused]] TilePosition position,
    [[maybe_unused]] unsigned maxBonusMovesForCurrentTurn, BonusMoves&& bonusMoves) {
    if (captureInfo.groupCount == 0) return;
    RulesCallback::callIfGiven(bonusMoves, static_cast<unsigned>(captureInfo.groupCount),
                               captureInfo.maxDistance(), static_cast<unsigned>(captureInfo.capturedCount));
}

// Inline: the search asks it for every play it builds.
inline bool Rules::repeatsOpponentPlay(const Play& play, const Node* lastOpponentNode) {
    if (lastOpponentNode == nullptr) return false;
    for (unsigned i = 0; i < lastOpponentNode->playCount(); ++i) {
        const Play& earlier = lastOpponentNode->plays[i];
        if (earlier.position == play.position && earlier.kind == play.kind &&
            (play.kind != PlayKindSpecial || earlier.subState == play.subState)) {
            return true;
        }
    }
    return false;
}

// ---- Plays applied in place (inline: the search calls them for every play it builds)

inline PlayOutcome Rules::applyPlayInPlacePlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                                                   GameboardState& gameboardState) {
    if (suitsMasks(play, gameboardState)) return outcomeWithMasks(play, playerTurn, gameboardState, &gameboardState);
    return outcomeWithChangeLists(play, playerTurn, gameboardState, &gameboardState);
}

inline PlayOutcome Rules::outcomeOfPlayPlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                                                const GameboardState& gameboardState) {
    if (suitsMasks(play, gameboardState)) return outcomeWithMasks(play, playerTurn, gameboardState, nullptr);
    return outcomeWithChangeLists(play, playerTurn, gameboardState, nullptr);
}

inline bool Rules::suitsMasks(const Play& play, const GameboardState& gameboardState) {
    return gameboardState.tileNumberBySide > 0 && BoardMask::fits(gameboardState.tileNumberBySide) &&
           gameboardState.isOnBoard(play.position);
}

// Each opponent group next to the square is flooded until it touches its king; the groups that
// never do are captured.
inline BoardMask::Mask Rules::capturedBySteal(TilePosition position, unsigned playerTurn,
                                              const GameboardState& gameboardState, unsigned& groupCount) {
    groupCount = 0;
    const unsigned side = gameboardState.tileNumberBySide;
    const BoardMask::Mask stolen = BoardMask::bit(position, side);
    const BoardMask::Mask opponentTiles =
        BoardMask::ofState(gameboardState, opponentTileForPlayerTurn(playerTurn)) & ~stolen;
    BoardMask::Mask unknownNeighbours = BoardMask::neighbours(stolen, side) & opponentTiles;
    if (unknownNeighbours == 0) return 0;

    const BoardMask::Mask besideKing =
        BoardMask::neighbours(BoardMask::ofState(gameboardState, opponentKingForPlayerTurn(playerTurn)), side);
    BoardMask::Mask captured = 0;
    while (unknownNeighbours != 0) {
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
        unknownNeighbours &= ~group;
        if (reachesKing) continue;
        captured |= group;
        ++groupCount;
    }
    return captured;
}

inline void Rules::takeOverSquares(BoardMask::Mask squares, std::uint8_t ownTile, GameboardState& gameboardState) {
    while (squares != 0) {
        const int index = __builtin_ctz(squares);
        squares &= squares - 1;
        if (isRampart(gameboardState.subStates[index])) gameboardState.subStates[index] = TileSubStateNone;
        gameboardState.states[index] = ownTile;
    }
}

// Everything is read before anything is written, so after may be the board itself.
inline PlayOutcome Rules::outcomeWithMasks(const Play& play, unsigned playerTurn,
                                           const GameboardState& gameboardState, GameboardState* after) {
    PlayOutcome outcome;
    const int index = play.position.y * gameboardState.tileNumberBySide + play.position.x;
    if (play.kind == PlayKindRegular) {
        const std::uint8_t state = gameboardState.states[index];
        outcome.capturesKing = state == opponentKingForPlayerTurn(playerTurn);
        const bool steal = state == opponentTileForPlayerTurn(playerTurn);
        BoardMask::Mask captured = 0;
        if (steal) {
            captured = capturedBySteal(play.position, playerTurn, gameboardState, outcome.groupCount);
            for (BoardMask::Mask rest = captured; rest != 0; rest &= rest - 1) ++outcome.capturedCount;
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
        outcome.closesWall = closesBlockingWall(play, playerTurn, after != nullptr ? *after : gameboardState);
    }
    return outcome;
}

// Free squares and opponent pieces next to an own piece; an opponent tile with a rampart only when an
// own piece stands on a side the rampart does not face.
inline BoardMask::Mask Rules::regularPlaySquares(unsigned playerTurn, const GameboardState& gameboardState) {
    using BoardMask::Mask;
    const unsigned side = gameboardState.tileNumberBySide;
    const Mask all = BoardMask::allSquares(side);
    const Mask own = BoardMask::ofState(gameboardState, ownTileForPlayerTurn(playerTurn)) |
                     BoardMask::ofState(gameboardState, ownKingForPlayerTurn(playerTurn));
    const Mask fortified = BoardMask::ofState(gameboardState, opponentTileForPlayerTurn(playerTurn)) &
                           BoardMask::withRampart(gameboardState);
    const Mask open = BoardMask::neighbours(own, side) & ~own & ~fortified;
    if (fortified == 0) return open;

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


} // namespace velmora
