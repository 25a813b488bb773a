#pragma once

#include "ai/search/AILevel.h"
#include "ai/search/Evals.h"

// How one level compares a candidate turn's scores with the kept turn's scores.
namespace velmora {

enum class Choice {
    Reject,
    Tie,
    Take,
};

class AIChoice {
public:
    // The level's own rules, candidate s against kept k; an unknown level rejects.
    static Choice compareForLevel(AILevel level, const Evals& s, const Evals& k);

    // The winning-reply test: true when either side's best reply wins, with the answer in choice.
    static bool lookForWorstEval(const Evals& s, const Evals& k, Choice& choice);

private:
    static Choice compareEasy(const Evals& s, const Evals& k);
    static Choice compareMedium(const Evals& s, const Evals& k);
    static Choice compareHard(const Evals& s, const Evals& k);
};

} // namespace velmora
