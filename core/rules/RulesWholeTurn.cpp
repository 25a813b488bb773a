#include "core/rules/Rules.h"

namespace velmora {

namespace {

bool nodeHoldsPlay(const Node& node, const Play& play) {
    for (unsigned i = 0; i < node.playCount(); ++i) {
        const Play& held = node.plays[i];
        if (held.position == play.position && held.kind == play.kind &&
            (play.kind != PlayKindSpecial || held.subState == play.subState)) {
            return true;
        }
    }
    return false;
}

// Depth first over the node's own plays only: a turn of the same length matches when every one of its
// plays is among the node's, so no other play needs following.
bool completesFrom(const Node& node, unsigned playerTurn, const GameboardState& board, Node& turn,
                   unsigned remaining) {
    if (remaining == 0) return true;
    bool found = false;
    Rules::possiblePlays(playerTurn, board, true, &turn, true, true, BoardAreaAll, [&](const Play& play) {
        if (found || !nodeHoldsPlay(node, play)) return;
        GameboardState next = board;
        Node nextTurn = turn;
        Rules::apply(
            play, remaining == 1, &nextTurn, nullptr, playerTurn, board, 2,
            [&next](const TileChanges& changes) { next.applyChanges(changes); }, nullptr, nullptr, nullptr,
            nullptr);
        found = completesFrom(node, playerTurn, next, nextTurn, remaining - 1);
    });
    return found;
}

} // namespace

bool Rules::isRegularNodePossibleGameboardState(const Node& node, const GameboardState& gameboardState) {
    const unsigned count = node.playCount();
    if (count == 0) return true;
    const unsigned playerTurn = static_cast<unsigned>(node.playerTurn);
    Node turn;
    turn.playerTurn = node.playerTurn;
    return completesFrom(node, playerTurn, gameboardState, turn, count);
}

} // namespace velmora
