#pragma once

#include "ai/search/Evals.h"
#include "ai/search/SearchBuffers.h"
#include "ai/search/Snapshot.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/board/Play.h"
#include "core/board/TileChange.h"
#include "core/rules/BoardArea.h"
#include "core/rules/Rules.h"

#include <algorithm>
#include <cstdint>

// Applies and scores one play of the search, and scores a complete turn against the opponent's replies.
namespace velmora {

class AIBasicChooser {
public:
    AIBasicChooser() = delete;

    // Applies the play to the snapshot's board and turn and adds its scores at index evalDepthIndex;
    // the play that completes a turn is then scored against the replies while evalDepthIndex is below
    // maxEvalDepth. With boardBefore the play is read on that board and only scored: the snapshot's
    // board is left alone. stealsCapturingNothing (Rules::stealsCapturingNothing of the board the play
    // is made on, or a subset) spares those steals the capture fill; repeatedSquares (the squares of
    // lastOpponentNode's tiles, on boards the bit sets fit) answers the repeat test of a tile.
    [[gnu::always_inline]] static void
    applyToSnapshot(SearchBuffers& buffers, const Play& play, Snapshot& snapshot, bool firstPlay,
                    bool lastPlay, unsigned count, unsigned opponentCount, const Node* lastOpponentNode,
                    bool evaluate, unsigned maxEvalDepth, unsigned evalDepthIndex,
                    const GameboardState* boardBefore = nullptr, BoardMask::Mask stealsCapturingNothing = 0,
                    const BoardMask::Mask* repeatedSquares = nullptr);

    // Runs the breadth search of the other player's replies on the snapshot's board and folds each
    // reply into the snapshot's index 1: the reply that captures the most groups, and among those
    // the one that hands back the fewest extra plays.
    static void evaluateTurns(SearchBuffers& buffers, unsigned playerTurn, Snapshot& snapshot,
                              unsigned playsCount, unsigned opponentCount,
                              const GameboardState& gameboardState, unsigned maxEvalDepth,
                              unsigned evalDepthIndex, BoardArea boardArea);

    // One reply's scores (at its index 1) folded into the scored turn's index 1.
    static void foldReply(Evals& turn, const Evals& reply);

private:
    static void copyReplyScores(Evals& turn, const Evals& scores);
};

inline void AIBasicChooser::applyToSnapshot(SearchBuffers& buffers, const Play& play, Snapshot& snapshot,
                                            bool /*firstPlay*/, bool lastPlay, unsigned count,
                                            unsigned opponentCount, const Node* lastOpponentNode,
                                            bool evaluate, unsigned maxEvalDepth, unsigned evalDepthIndex,
                                            const GameboardState* boardBefore,
                                            BoardMask::Mask stealsCapturingNothing,
                                            const BoardMask::Mask* repeatedSquares) {
    unsigned groups = 0;
    unsigned handedOver = 0;
    unsigned tiles = 0;
    const unsigned playerTurn = static_cast<unsigned>(snapshot.node.playerTurn);
    ++buffers.playsApplied;

    // The play comes from the search's list, never from the node it extends, so it needs no copy (a
    // copy made in halves and read whole stalls the processor on every play).
    snapshot.node.append(play);
    // A play only scored leaves the snapshot's board unwritten: the board it is read on is boardBefore.
    const unsigned side = (boardBefore != nullptr ? *boardBefore : snapshot.board).tileNumberBySide;
    const bool repeatsOpponentPlay = repeatedSquares != nullptr && play.kind == PlayKindRegular
                                         ? (*repeatedSquares & BoardMask::bit(play.position, side)) != 0
                                         : Rules::repeatsOpponentPlay(play, lastOpponentNode);
    const PlayOutcome outcome =
        boardBefore != nullptr
            ? Rules::outcomeOfPlayPlayerTurnGameboardState(play, playerTurn, *boardBefore)
            : Rules::applyInPlace(play, playerTurn, snapshot.board, stealsCapturingNothing);

    if (outcome.capturesKing || outcome.closesWall) {
        groups = kWinningEval;
    } else if (evaluate) {
        const unsigned ownBonusCap = count < 4 ? 4 - count : 0;
        const unsigned opponentBonusCap = opponentCount < 4 ? 4 - opponentCount : 0;
        snapshot.ownBonus =
            static_cast<std::uint8_t>(std::min(snapshot.ownBonus + outcome.groupCount, ownBonusCap));
        snapshot.opponentBonus = static_cast<std::uint8_t>(
            std::min(snapshot.opponentBonus + (repeatsOpponentPlay ? 1u : 0u), opponentBonusCap));
        groups = outcome.groupCount;
        handedOver = repeatsOpponentPlay ? 1 : 0;
        tiles = outcome.capturedCount;
    }

    if (!evaluate) return;
    if (evalDepthIndex <= 1) {
        Evals& evals = snapshot.evals;
        evals.a[evalDepthIndex] = saturatingAdd(evals.a[evalDepthIndex], groups);
        evals.b[evalDepthIndex] = saturatingAdd(evals.b[evalDepthIndex], handedOver);
        evals.c[evalDepthIndex] = wrappingAdd(evals.c[evalDepthIndex], tiles);
    }
    if (evalDepthIndex < maxEvalDepth && lastPlay) {
        evaluateTurns(buffers, 1 - playerTurn, snapshot, snapshot.opponentBonus + opponentCount,
                      snapshot.ownBonus + 2u, snapshot.board, maxEvalDepth, evalDepthIndex, BoardAreaAll);
    }
}

} // namespace velmora
