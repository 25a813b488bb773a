#pragma once

#include "ai/search/AIChoice.h"
#include "ai/search/AILevel.h"
#include "ai/search/Evals.h"
#include "ai/search/Snapshot.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "kit/foundation/Random.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// One search of the computer player: the opening or the scored breadth search, and the choice of the
// turn to play. Made for one turn and dropped after it.
namespace velmora {

class AIOpeningStrategy;

class AIEngine : public std::enable_shared_from_this<AIEngine> {
public:
    // Gets the chosen turn (count 0 when there is none) and the engine that found it.
    using NodeCallback = std::function<void(const Node& node, const std::shared_ptr<AIEngine>& engine)>;

    static std::shared_ptr<AIEngine> engine();
    // Tie draws come from the given source (the shared one by default), so a seeded search repeats.
    explicit AIEngine(kit::Random& random = kit::Random::sharedInstance());

    // Finds the turn of count plays and calls node once with it, on the calling thread; nothing is
    // called for a count of 0 or without a callback. While no piece stands on the main diagonal the
    // opening strategy (when given) is asked first. Runs on a worker thread; the engine stays alive
    // until it returns. A stop request ends it at the next scored candidate with the turn kept so far.
    void chooseOpeningTurn(unsigned playerTurn, AILevel level, const AIOpeningStrategy* openingStrategy,
                           const GameboardState& gameboardState, unsigned count, unsigned opponentCount,
                           const Node* lastOpponentNode, const NodeCallback& node);

    // The stop request; may be set from any thread.
    bool stopLookingForNode() const { return stopLookingForNode_.load(std::memory_order_relaxed); }
    void setStopLookingForNode(bool stop) { stopLookingForNode_.store(stop, std::memory_order_relaxed); }

    // The turn most recently kept by the search, as one whole copy; empty until the first candidate.
    Node lastChosenNode() const;
    void setLastChosenNode(const Node& node);

    static unsigned defaultDepthForLevel(AILevel level);

    // Searches every reply in full, without the shortcuts that leave the choice unchanged: the
    // reference the fast search is checked against.
    void setReferenceSearch(bool reference) { referenceSearch_ = reference; }

    // What the last search did: plays applied (replies included) and candidate turns scored.
    std::uint64_t playsApplied() const { return playsApplied_; }
    std::uint64_t candidatesScored() const { return candidatesScored_; }

    // Whether candidate s replaces the kept turn whose scores are lastEval. chooseRegular is whether
    // the kept turn holds regular plays only; random is this candidate's tie draw, and
    // randomUsed(bool candidateIsRegularOnly) is called when the draw settles a tie.
    template <class RandomUsed>
    static bool chooseSnapshot(const Snapshot& s, Evals& lastEval, bool& chooseRegular, AILevel level,
                               bool& stop, bool random, RandomUsed&& randomUsed);

    // The winning-reply test: true when it decided, with the answer in choice.
    static bool lookForWorstEvalLastEvalChoice(const Evals& evals, const Evals& lastEval, Choice& choice) {
        return AIChoice::lookForWorstEval(evals, lastEval, choice);
    }

    // The tie draw: never once frozen, always for the last play of a list, else one chance in index.
    bool randomWithIndexChosenLast(std::uint32_t index, bool chosen, bool last);

    static void copyEvalsFromSnapshot(Evals& lastEval, const Snapshot& s) { lastEval = s.evals; }

    static bool isRegularOnly(const Node& node);

    // What one search keeps between candidates.
    struct SearchState {
        Node keptTurn;
        Evals keptEvals{{0, 0}, {kWinningEval, kWinningEval}, {0, 0}};
        bool keptIsRegularOnly = false;
        bool first = true;
        std::uint32_t tieIndex = 2;
        bool tieFrozen = false;
    };

    // The search's answer to one delivered candidate: draws its tie chance, honours the stop request,
    // and keeps it when it is the first or the level takes it. Counts every candidate it scores.
    void considerCandidate(SearchState& state, AILevel level, Snapshot& s, bool last, bool& stop);

private:
    bool openingNode(const AIOpeningStrategy* openingStrategy,
                     const GameboardState& gameboardState, unsigned count, Node& node) const;
    Node searchNode(unsigned playerTurn, AILevel level, const GameboardState& gameboardState, unsigned count,
                    unsigned opponentCount, const Node* lastOpponentNode);

    kit::Random& random_;
    std::atomic<bool> stopLookingForNode_{false};
    mutable std::mutex lastChosenNodeMutex_;
    Node lastChosenNode_;
    std::uint64_t playsApplied_ = 0;
    std::uint64_t candidatesScored_ = 0;
    bool referenceSearch_ = false;
};

template <class RandomUsed>
bool AIEngine::chooseSnapshot(const Snapshot& s, Evals& lastEval, bool& chooseRegular, AILevel level,
                              bool& stop, bool random, RandomUsed&& randomUsed) {
    if (s.evals.a[0] == kWinningEval) {
        stop = true;
        return true;
    }
    Choice choice = Choice::Reject;
    if (!lookForWorstEvalLastEvalChoice(s.evals, lastEval, choice)) {
        choice = AIChoice::compareForLevel(level, s.evals, lastEval);
    }
    const bool regularOnly = isRegularOnly(s.node);
    if (choice == Choice::Tie) {
        if (chooseRegular && !regularOnly) {
            choice = Choice::Reject;
        } else if (regularOnly && !chooseRegular) {
            choice = Choice::Take;
        } else {
            randomUsed(regularOnly);
            return random;
        }
    }
    if (choice != Choice::Take) return false;
    chooseRegular = regularOnly;
    copyEvalsFromSnapshot(lastEval, s);
    return true;
}

} // namespace velmora
