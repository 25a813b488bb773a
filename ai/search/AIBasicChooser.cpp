/*
 * Scores a completed turn by the other player's best reply: each reply that RulesAI::searchTurns
 * finds one depth further down is folded into index 1 of the turn's scores. Full-board searches
 * outside reference mode go through the reply memo, keyed by board, turn, counts, depths and
 * incoming scores, and stop at the first winning reply. Reference searches and partial board areas
 * fold every reply without the memo.
 */
#include "ai/search/AIBasicChooser.h"

#include "ai/search/RulesAI.h"

namespace velmora {

namespace {

// Folds each reply into the scored turn, and ends the reply search at the first winning reply: the
// turn is then judged by that alone (AIChoice::lookForWorstEval), later replies cannot change how it
// compares. Reads nothing of a reply but its scores.
struct ReplyFold {
    Evals& turn;

    void takeScores(const Evals& reply, bool& stop) {
        AIBasicChooser::foldReply(turn, reply);
        if (reply.a[1] == kWinningEval) stop = true;
    }
    void operator()(Snapshot& reply, bool, bool& stop) { takeScores(reply.evals, stop); }
};

} // namespace

void AIBasicChooser::evaluateTurns(SearchBuffers& buffers, unsigned playerTurn, Snapshot& snapshot,
                                   unsigned playsCount, unsigned opponentCount,
                                   const GameboardState& gameboardState, unsigned maxEvalDepth,
                                   unsigned evalDepthIndex, BoardArea boardArea) {
    if (buffers.referenceSearch || boardArea != BoardAreaAll) {
        RulesAI::searchTurns(
            buffers, playerTurn, gameboardState, playsCount, opponentCount, &snapshot.node, true,
            maxEvalDepth, evalDepthIndex + 1, boardArea,
            [&snapshot](Snapshot& reply, bool, bool&) { foldReply(snapshot.evals, reply.evals); });
        return;
    }

    const ReplyKey key = ReplyKey::of(gameboardState, snapshot.node, playerTurn, playsCount, opponentCount,
                                      evalDepthIndex, maxEvalDepth, snapshot.evals);
    const std::uint64_t hash = key.hash();
    ReplyMemo& memo = buffers.replyMemo();
    // A hit copies only index 1, the part the reply search writes.
    if (const Evals* known = memo.find(key, hash)) {
        copyReplyScores(snapshot.evals, *known);
        return;
    }
    RulesAI::searchTurns(buffers, playerTurn, gameboardState, playsCount, opponentCount, &snapshot.node, true,
                         maxEvalDepth, evalDepthIndex + 1, boardArea, ReplyFold{snapshot.evals});
    // Stored after the fold, so a later identical key gets the same index 1 without searching.
    memo.store(key, hash, snapshot.evals);
}

void AIBasicChooser::copyReplyScores(Evals& turn, const Evals& scores) {
    turn.a[1] = scores.a[1];
    turn.b[1] = scores.b[1];
    turn.c[1] = scores.c[1];
}

void AIBasicChooser::foldReply(Evals& turn, const Evals& reply) {
    // Index 1 keeps the best reply so far with its fields crossed: b holds its groups, a its
    // handed-over plays. A reply capturing fewer groups is ignored.
    if (reply.a[1] < turn.b[1]) return;
    const std::uint8_t oldB = turn.b[1];
    const std::uint8_t oldA = turn.a[1];
    turn.b[1] = reply.a[1];
    // On a tie in groups, a reply handing over more plays leaves a and c as they were.
    if (reply.a[1] == oldB && reply.b[1] > oldA) return;
    turn.a[1] = reply.b[1];
    // Kept (a 1, b 2, c 3) with reply (a 2, b 0, c 5) gives (a 0, b 2, c 5); reply (a 3, b 4, c 1)
    // instead gives (a 4, b 3, c 3), keeping the larger tile count.
    turn.c[1] = reply.b[1] < oldA ? reply.c[1] : std::max(turn.c[1], reply.c[1]);
}

} // namespace velmora
