/*
 * Picks the computer player's turn: the opening strategy answers while the main diagonal is empty,
 * else the breadth search delivers each complete turn to considerCandidate. That keeps the best
 * turn so far in a SearchState and copies it under a mutex, so another thread can read it
 * mid-search. The callback then gets the turn and the engine.
 */
#include "ai/search/AIEngine.h"

#include "ai/search/RulesAI.h"
#include "ai/search/SearchBuffers.h"
#include "ai/search/SearchWorkspace.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "core/board/BoardValues.h"
#include "core/rules/BoardArea.h"
#include "kit/foundation/Log.h"

#include <new>
#include <optional>

namespace velmora {

// Owned by a shared_ptr, so weak_from_this in chooseOpeningTurn finds the engine.
std::shared_ptr<AIEngine> AIEngine::engine() { return std::make_shared<AIEngine>(); }

AIEngine::AIEngine(kit::Random& random) : random_(random) {}

Node AIEngine::lastChosenNode() const {
    // The lock makes a reader on another thread get one whole Node, never one half written by
    // setLastChosenNode.
    std::lock_guard lock(lastChosenNodeMutex_);
    return lastChosenNode_;
}

void AIEngine::setLastChosenNode(const Node& node) {
    std::lock_guard lock(lastChosenNodeMutex_);
    lastChosenNode_ = node;
}

unsigned AIEngine::defaultDepthForLevel(AILevel) { return 1; }

bool AIEngine::randomWithIndexChosenLast(std::uint32_t index, bool chosen, bool last) {
    if (chosen) return false;
    if (last) return true;
    return random_.below(index) == 0;
}

// A node of no plays counts as regular only.
bool AIEngine::isRegularOnly(const Node& node) {
    for (unsigned i = 0; i < node.playCount(); ++i) {
        if (node.plays[i].kind != PlayKindRegular) return false;
    }
    return true;
}

void AIEngine::chooseOpeningTurn(unsigned playerTurn, AILevel level, const AIOpeningStrategy* openingStrategy,
                                 const GameboardState& gameboardState, unsigned count, unsigned opponentCount,
                                 const Node* lastOpponentNode, const NodeCallback& node) {
    if (count == 0 || !node) return;
    // An engine not owned by a shared_ptr hands the callback a null pointer here.
    const std::shared_ptr<AIEngine> self = weak_from_this().lock();
    // A turn holds four plays at most.
    if (count > Node::maxPlays) count = Node::maxPlays;

    Node turn;
    if (!openingNode(openingStrategy, gameboardState, count, turn)) {
        turn = searchNode(playerTurn, level, gameboardState, count, opponentCount, lastOpponentNode);
    }
    node(turn, self);
}

bool AIEngine::openingNode(const AIOpeningStrategy* openingStrategy,
                           const GameboardState& gameboardState, unsigned count, Node& node) const {
    if (openingStrategy == nullptr) return false;
    // Any non-empty square (i, i) sends the turn to the search instead.
    for (int i = 0; i < gameboardState.tileNumberBySide; ++i) {
        if (gameboardState.stateAtPosition(makeTilePosition(i, i)) != TileStateEmpty) return false;
    }
    GameboardState board = gameboardState;
    bool answered = false;
    openingStrategy->nodeWithGameboardStateCountNode(
        board, count,
        [&](const Node* opening) {
            // A null answer, or no call at all, leaves answered false, and the caller falls back
            // to the search.
            if (opening == nullptr) return;
            node = *opening;
            answered = true;
        },
        random_);
    return answered;
}

void AIEngine::considerCandidate(SearchState& state, AILevel level, Snapshot& s, bool last, bool& stop) {
    const bool random = randomWithIndexChosenLast(state.tieIndex, state.tieFrozen, last);
    if (stopLookingForNode()) {
        stop = true;
        return;
    }
    ++candidatesScored_;
    // The reply's group score is taken as a total that includes the turn's own: a[0] of 2 and a[1]
    // of 3 give a[1] 5.
    s.evals.a[1] = wrappingAdd(s.evals.a[1], s.evals.a[0]);
    const bool taken = chooseSnapshot(s, state.keptEvals, state.keptIsRegularOnly, level, stop, random,
                                      [&](bool candidateIsRegularOnly) {
                                          ++state.tieIndex;
                                          if (random && candidateIsRegularOnly) state.tieFrozen = true;
                                      });
    // A take starts the tie count over, so the next tie is a one-in-two draw.
    if (taken) state.tieIndex = 2;
    // The first candidate is kept even when rejected, so a search that delivers anything never
    // answers an empty turn.
    if (!taken && !state.first) return;
    state.keptTurn = s.node;
    state.first = false;
    setLastChosenNode(state.keptTurn);
}

Node AIEngine::searchNode(unsigned playerTurn, AILevel level, const GameboardState& gameboardState, unsigned count,
                          unsigned opponentCount, const Node* lastOpponentNode) {
    SearchState state;
    auto candidate = [&](Snapshot& s, bool last, bool& stop) { considerCandidate(state, level, s, last, stop); };

    // Both counters are reset for each search; after a bad_alloc playsApplied stays 0.
    playsApplied_ = 0;
    candidatesScored_ = 0;
    try {
        SearchWorkspace workspace(referenceSearch_);
        SearchBuffers& buffers = workspace.buffers();
        RulesAI::searchTurnsFromTop(buffers, playerTurn, gameboardState, count, opponentCount,
                                    lastOpponentNode, true, defaultDepthForLevel(level), BoardAreaAll,
                                    candidate);
        playsApplied_ = buffers.playsApplied;
    } catch (const std::bad_alloc&) {
        // Without memory for the layers the search cannot run; the turn kept so far is the answer.
        kit::logError("AI: no memory for the search");
    }
    // With no candidate delivered, this is a default Node of count 0.
    return state.keptTurn;
}

} // namespace velmora
