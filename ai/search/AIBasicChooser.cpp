#include "ai/search/AIBasicChooser.h"

#include "ai/search/RulesAI.h"

namespace velmora {

void AIBasicChooser::evaluateNodesForPlayerTurnCurrentSnapshotPlaysCountOpponentCountGameboardStateMaxEvalDepthEvalDepthIndexBoardArea(
    SearchBuffers& buffers, unsigned playerTurn, Snapshot& snapshot, unsigned playsCount, unsigned opponentCount,
    const GameboardState& gameboardState, unsigned maxEvalDepth, unsigned evalDepthIndex, BoardArea boardArea) {
    RulesAI::nodesForPlayerTurnGameboardStateCountOpponentCountLastOpponentNodeShouldEvaluateMaxEvalDepthEvalDepthIndexBoardAreaBlock(
        buffers, playerTurn, gameboardState, playsCount, opponentCount, &snapshot.node, true, maxEvalDepth,
        evalDepthIndex + 1, boardArea,
        [&snapshot](Snapshot& reply, bool, bool&) { foldReply(snapshot.evals, reply.evals); });
}

void AIBasicChooser::foldReply(Evals& turn, const Evals& reply) {
    if (reply.a[1] < turn.b[1]) return;
    const std::uint8_t oldB = turn.b[1];
    const std::uint8_t oldA = turn.a[1];
    turn.b[1] = reply.a[1];
    if (reply.a[1] == oldB && reply.b[1] > oldA) return;
    turn.a[1] = reply.b[1];
    turn.c[1] = reply.b[1] < oldA ? reply.c[1] : std::max(turn.c[1], reply.c[1]);
}

} // namespace velmora
