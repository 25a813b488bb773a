#pragma once

#include "ai/search/AIBasicChooser.h"
#include "ai/search/LastPlayScores.h"
#include "ai/search/SearchBuffers.h"
#include "ai/search/Snapshot.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/board/TileChange.h"
#include "core/rules/BoardArea.h"
#include "core/rules/Rules.h"

#include <cstdint>
#include <functional>

// The computer player's turn enumeration: every distinct complete turn, built breadth-first one play
// per layer on copies of the board.
namespace velmora {

// A block that reads nothing of a complete turn but its scores may also take them alone, through
// takeScores(const Evals&, bool& stop): the last tiles of a reply are then scored straight into it,
// with no turn written for them.
template <class Block>
concept TakesScoresAlone = requires(Block& block, const Evals& evals, bool& stop) {
    block.takeScores(evals, stop);
};

class RulesAI {
public:
    RulesAI() = delete;

    // The breadth search. block(Snapshot& candidate, bool last, bool& stop) gets each complete turn
    // (or a turn cut short by a winning play) as soon as it is built; last tells that its play was the
    // last of its parent's list, and setting stop ends the search. The board is only read. In a reply
    // search (evalDepthIndex above 0) that looks no further, a candidate's board is not brought up to
    // date with its last play: only its turn and scores count there, not its extra plays.
    template <class Block>
    static void searchTurns(SearchBuffers& buffers, unsigned playerTurn, const GameboardState& gameboardState,
                            unsigned count, unsigned opponentCount, const Node* lastOpponentNode,
                            bool shouldEvaluate, unsigned maxEvalDepth, unsigned evalDepthIndex,
                            BoardArea boardArea, Block&& block);

    template <class Block>
    static void searchTurnsFromTop(SearchBuffers& buffers, unsigned playerTurn,
                                   const GameboardState& gameboardState, unsigned count,
                                   unsigned opponentCount, const Node* lastOpponentNode, bool shouldEvaluate,
                                   unsigned evalDepth, BoardArea boardArea, Block&& block) {
        searchTurns(buffers, playerTurn, gameboardState, count, opponentCount, lastOpponentNode,
                    shouldEvaluate, evalDepth, 0, boardArea, block);
    }

    // Every distinct complete turn of count plays, unscored (regular plays only, as no reply is looked at).
    static void nodesForPlayerTurnGameboardStateCountBlock(unsigned playerTurn,
                                                           const GameboardState& gameboardState,
                                                           unsigned count,
                                                           const std::function<void(const Node&)>& block);

    // Applies a turn's plays in order to a private copy of the board and reports their summed effects;
    // the given board is not changed. Each callback is optional.
    static void applyNode(const Node& node, const GameboardState& gameboardState,
                          const std::function<void(const TileChanges&)>& changes,
                          const std::function<void(unsigned groupCount)>& bonusMoves,
                          const std::function<void()>& captureKing,
                          const std::function<void()>& blockingSituation);

private:
    // Whether the last layer of this search may be scored from bit sets: a reply search that looks no
    // further, on a board the bit sets fit. The reference search keeps the play lists.
    static bool scoresLastTilesFromMasks(const SearchBuffers& buffers, const GameboardState& gameboardState,
                                         bool shouldEvaluate, bool scoresOnlyLastPlays,
                                         unsigned evalDepthIndex, BoardArea boardArea);

    // Delivers the parent's complete turns, one per square open to its last tile, in the enumeration's
    // order and with the play list road's limits; true when the parent had any.
    template <class Block>
    [[gnu::always_inline]] static inline bool
    deliverLastTiles(SearchBuffers& buffers, LastPlayScores& scores, const Snapshot& parent, Snapshot& child,
                     std::uint64_t& nextCount, bool& stop, Block& block);

    // The steals on the board that surely capture nothing, so that its plays skip their fills; none
    // on boards the bit sets do not fit.
    [[gnu::always_inline]] static BoardMask::Mask
    stealsCapturingNothing(unsigned playerTurn, const GameboardState& board, bool opponentTilesAllJoined);

    template <class Block>
    static void deliverLastScores(SearchBuffers& buffers, const LastPlayScores& scores,
                                  const Evals& parentEvals, BoardMask::Mask open, unsigned side,
                                  std::uint64_t& nextCount, bool& stop, Block& block);

    static unsigned regularPlayCount(const Node& turn, const Play& nextPlay);
    static void logLayerFull();
};

template <class Block>
void RulesAI::searchTurns(SearchBuffers& buffers, unsigned playerTurn, const GameboardState& gameboardState,
                          unsigned count, unsigned opponentCount, const Node* lastOpponentNode,
                          bool shouldEvaluate, unsigned maxEvalDepth, unsigned evalDepthIndex,
                          BoardArea boardArea, Block&& block) {
    // A turn of no plays has nothing to build (and no layer would ever complete it).
    if (count == 0) return;
    const unsigned depth = count > 3 ? 0 : (count > 2 && maxEvalDepth > 1) ? 1 : maxEvalDepth;
    const bool onlyRegularPlays = evalDepthIndex != 0 || depth <= evalDepthIndex;

    // Below the turn itself nobody looks at a complete turn's board unless it is searched further.
    const bool scoresOnlyLastPlays = evalDepthIndex > 0 && !(shouldEvaluate && evalDepthIndex < depth);
    const bool lastTilesFromMasks = scoresLastTilesFromMasks(buffers, gameboardState, shouldEvaluate,
                                                             scoresOnlyLastPlays, evalDepthIndex, boardArea);
    // Only this player plays in the search, so what holds for the opponent's tiles here holds on
    // every board of it where the opponent's king still stands.
    const bool opponentTilesAllJoined =
        Rules::opponentTilesAllJoinedPlayerTurnGameboardState(playerTurn, gameboardState);
    LastPlayScores lastTiles(playerTurn, lastOpponentNode, gameboardState.tileNumberBySide,
                             opponentTilesAllJoined);
    const BoardMask::Mask* repeatedSquares =
        gameboardState.tileNumberBySide > 0 && BoardMask::fits(gameboardState.tileNumberBySide)
            ? &lastTiles.repeatedSquares()
            : nullptr;

    SearchLayers& layers = buffers.layersForDepth(evalDepthIndex);
    layers.storedTurns.clear();
    Snapshot* current = layers.current;
    Snapshot* next = layers.next;

    Snapshot& root = current[0];
    root.board = gameboardState;
    root.isRoot = true;
    root.evals = Evals{};
    root.ownBonus = 0;
    root.opponentBonus = 0;
    std::uint64_t currentCount = 1;

    bool stop = false;
    for (;;) {
        std::uint64_t nextCount = 0;
        bool deliveredCompleteTurn = false;
        bool everyListEmpty = true;
        for (std::uint64_t k = 0; k < currentCount && !stop; ++k) {
            Snapshot& parent = current[k];
            if (parent.isRoot) {
                parent.node = Node{};
                parent.node.playerTurn = playerTurn;
                parent.isRoot = false;
            }

            const bool completesTurn = parent.node.count + 1u == count;
            if (completesTurn && lastTilesFromMasks) {
                if (deliverLastTiles(buffers, lastTiles, parent, *layers.scratch, nextCount, stop, block)) {
                    everyListEmpty = false;
                    deliveredCompleteTurn = true;
                }
                continue;
            }

            PlayList& plays = layers.plays;
            plays.clear();
            Rules::possiblePlays(playerTurn, parent.board, true, &parent.node, onlyRegularPlays, true,
                                 boardArea, [&plays](const Play& play) { plays.append(play); });
            if (plays.count == 0) continue;
            everyListEmpty = false;
            const BoardMask::Mask quietSteals =
                stealsCapturingNothing(playerTurn, parent.board, opponentTilesAllJoined);

            const bool firstPlay = parent.node.count == 0;
            for (std::uint64_t j = 0; j < plays.count; ++j) {
                const Play& play = plays.items[j];
                std::uint64_t turnKey = 0;
                // Single plays never repeat each other; turns of two or more tiles are all kept (as
                // every turn is when only tiles are offered).
                if (completesTurn && count > 1 && !onlyRegularPlays &&
                    regularPlayCount(parent.node, play) <= 1) {
                    turnKey = StoredTurnSet::keyOfTurn(parent.node, play);
                    if (layers.storedTurns.contains(turnKey)) continue;
                }

                // The last layer's turns are never searched further: only their number is kept. A reply's
                // last play is only scored, so its board is not even copied: the rules read the parent's.
                Snapshot& child = completesTurn ? *layers.scratch : next[nextCount];
                const bool scoreOnly = completesTurn && scoresOnlyLastPlays;
                if (scoreOnly) {
                    child.node = parent.node;
                    child.isRoot = false;
                    child.evals = parent.evals;
                    child.ownBonus = parent.ownBonus;
                    child.opponentBonus = parent.opponentBonus;
                } else {
                    child = parent;
                }
                AIBasicChooser::applyToSnapshot(buffers, play, child, firstPlay, completesTurn, count,
                                                opponentCount, lastOpponentNode, shouldEvaluate, depth,
                                                evalDepthIndex, scoreOnly ? &parent.board : nullptr,
                                                quietSteals, repeatedSquares);

                const bool wins = child.evals.a[0] == kWinningEval;
                if (completesTurn || wins) {
                    block(child, j + 1 == plays.count, stop);
                    if (wins) return;
                    deliveredCompleteTurn = true;
                }
                if (nextCount >= SearchLayers::kSnapshotLimit) {
                    logLayerFull();
                    stop = true;
                    break;
                }
                if (turnKey != 0) layers.storedTurns.insert(turnKey);
                ++nextCount;
                if (stop) break;
            }
        }
        if (stop || deliveredCompleteTurn || everyListEmpty || nextCount == 0) return;
        std::swap(current, next);
        currentCount = nextCount;
    }
}

// deliverLastTiles for a block that takes the scores alone: the same squares in the same order,
// within the same layer limit.
template <class Block>
void RulesAI::deliverLastScores(SearchBuffers& buffers, const LastPlayScores& scores,
                                const Evals& parentEvals, BoardMask::Mask open, unsigned side,
                                std::uint64_t& nextCount, bool& stop, Block& block) {
    // Counted in locals: the block's writes could otherwise alias them and keep them in memory.
    const std::uint64_t room =
        nextCount < SearchLayers::kSnapshotLimit ? SearchLayers::kSnapshotLimit - nextCount : 0;
    std::uint64_t delivered = 0;
    std::uint64_t scored = 0;
    bool stopped = stop;
    // One walk over the transposed set: a loop per column would end mispredicted once per column.
    const BoardMask::Mask* squares = BoardMask::kTransposedSquares.squares[side];
    Evals quiet[2];
    LastPlayScores::quietScores(parentEvals, quiet);
    for (BoardMask::Mask rest = BoardMask::transposed(open, side); rest != 0; rest &= rest - 1) {
        const Evals evals = scores.scoresOfSquare(squares[__builtin_ctz(rest)], parentEvals, quiet);
        ++scored;
        block.takeScores(evals, stopped);
        if (delivered == room) {
            logLayerFull();
            stopped = true;
            break;
        }
        ++delivered;
        if (stopped) break;
    }
    buffers.playsApplied += scored;
    nextCount += delivered;
    stop = stopped;
}

inline BoardMask::Mask RulesAI::stealsCapturingNothing(unsigned playerTurn, const GameboardState& board,
                                                       bool opponentTilesAllJoined) {
    const unsigned side = board.tileNumberBySide;
    if (side == 0 || !BoardMask::fits(side)) return 0;
    const BoardMask::Mask tiles = BoardMask::ofState(board, opponentTileForPlayerTurn(playerTurn));
    const BoardMask::Mask king = BoardMask::ofState(board, opponentKingForPlayerTurn(playerTurn));
    if (opponentTilesAllJoined && king != 0)
        return Rules::stealsCapturingNothingOfJoined(tiles, king, tiles, side);
    return Rules::stealsCapturingNothing(tiles, king, side);
}

template <class Block>
bool RulesAI::deliverLastTiles(SearchBuffers& buffers, LastPlayScores& scores, const Snapshot& parent,
                               Snapshot& child, std::uint64_t& nextCount, bool& stop, Block& block) {
    scores.readBoard(parent.board);
    const BoardMask::Mask open = scores.openSquares();
    if (open == 0) return false;

    child.node = parent.node;
    child.isRoot = false;
    child.ownBonus = parent.ownBonus;
    child.opponentBonus = parent.opponentBonus;
    // A full turn (only from a count above four) keeps its plays, as Node::append does.
    Play unkept;
    Play& lastPlay = child.node.count < Node::maxPlays ? child.node.plays[child.node.count++] : unkept;

    const unsigned side = parent.board.tileNumberBySide;
    if constexpr (TakesScoresAlone<Block>) {
        deliverLastScores(buffers, scores, parent.evals, open, side, nextCount, stop, block);
        return true;
    }
    BoardMask::Mask remaining = open;
    for (unsigned x = 0; x < side; ++x) {
        // Column by column, top to bottom, as the enumeration offers them.
        for (BoardMask::Mask column = open & (BoardMask::kLeftColumns[side] << x); column != 0;
             column &= column - 1) {
            const BoardMask::Mask square = column & (~column + 1);
            remaining &= ~square;
            const unsigned row = BoardMask::rowOfIndex(static_cast<unsigned>(__builtin_ctz(square)), side);
            const TilePosition position = makeTilePosition(static_cast<int>(x), static_cast<int>(row));
            lastPlay = Play{position, PlayKindRegular, 0};
            child.evals = parent.evals;
            scores.addScoresOfSquare(square, child.evals);
            ++buffers.playsApplied;
            block(child, remaining == 0, stop);
            if (nextCount >= SearchLayers::kSnapshotLimit) {
                logLayerFull();
                stop = true;
                return true;
            }
            ++nextCount;
            if (stop) return true;
        }
    }
    return true;
}

} // namespace velmora
