/*
 * Out-of-line parts of RulesAI: the regular-play count for the duplicate test, the gate for
 * bit-set scoring, the layer-full warning, the unscored turn list, and applying a whole turn to a
 * copy of the board.
 */
#include "ai/search/RulesAI.h"

#include "kit/foundation/Log.h"

#include <string>

namespace velmora {

// Counts the turn's regular plays plus nextPlay's: two regular plays already in the turn and a
// regular next play give 3.
unsigned RulesAI::regularPlayCount(const Node& turn, const Play& nextPlay) {
    unsigned regular = nextPlay.kind == PlayKindRegular ? 1 : 0;
    for (unsigned i = 0; i < turn.playCount(); ++i) {
        if (turn.plays[i].kind == PlayKindRegular) ++regular;
    }
    return regular;
}

bool RulesAI::scoresLastTilesFromMasks(const SearchBuffers& buffers, const GameboardState& gameboardState,
                                       bool shouldEvaluate, bool scoresOnlyLastPlays, unsigned evalDepthIndex,
                                       BoardArea boardArea) {
    // The bit sets score the reply's index (1); the turn's own index is never touched there, so no
    // last tile can win the turn.
    return !buffers.referenceSearch && shouldEvaluate && scoresOnlyLastPlays && evalDepthIndex == 1 &&
           boardArea == BoardAreaAll && gameboardState.tileNumberBySide > 0 &&
           BoardMask::fits(gameboardState.tileNumberBySide);
}

void RulesAI::logLayerFull() {
    kit::logWarning("try to push more than " + std::to_string(SearchLayers::kSnapshotCapacity) + " Snapshots");
}

void RulesAI::nodesForPlayerTurnGameboardStateCountBlock(unsigned playerTurn, const GameboardState& gameboardState,
                                                         unsigned count,
                                                         const std::function<void(const Node&)>& block) {
    // With an empty block there is nothing to report to, so no search runs.
    if (!block) return;
    SearchBuffers buffers;
    // Depth 0 at index 0 makes the search offer regular plays only. The block ignores last and
    // never sets stop, so the listing is never cut short by it.
    searchTurns(buffers, playerTurn, gameboardState, count, 0, nullptr, false, 0, 0, BoardAreaAll,
                [&block](Snapshot& snapshot, bool, bool&) { block(snapshot.node); });
}

void RulesAI::applyNode(const Node& node, const GameboardState& gameboardState,
                        const std::function<void(const TileChanges&)>& changes,
                        const std::function<void(unsigned groupCount)>& bonusMoves,
                        const std::function<void()>& captureKing,
                        const std::function<void()>& blockingSituation) {
    GameboardState board = gameboardState;
    TileChanges collected;
    unsigned groups = 0;
    bool kingCaptured = false;
    bool wallClosed = false;
    const unsigned playCount = node.playCount();
    for (unsigned i = 0; i < playCount; ++i) {
        // Each play's changes are applied to the copy before the next play, so later plays see
        // earlier ones. The second argument is true only for the final play.
        Rules::apply(
            node.plays[i], i + 1 == playCount, nullptr, nullptr, static_cast<unsigned>(node.playerTurn),
            board, 2,
            [&](const TileChanges& playChanges) {
                board.applyChanges(playChanges);
                for (const TileChange& change : playChanges)
                    collected.append(change);
            },
            [&groups](unsigned groupCount, unsigned, bool, unsigned) { groups += groupCount; }, nullptr,
            [&kingCaptured] { kingCaptured = true; }, [&wallClosed] { wallClosed = true; });
    }
    // Each callback runs once, after every play: bonusMoves always (even with 0 groups),
    // captureKing and blockingSituation only when some play reported them.
    if (changes) changes(collected);
    if (bonusMoves) bonusMoves(groups);
    if (captureKing && kingCaptured) captureKing();
    if (blockingSituation && wallClosed) blockingSituation();
}

} // namespace velmora
