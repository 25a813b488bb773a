/*
 * Checks how AIChoice compares a candidate's scores with those of the kept turn at each level, and
 * its separate test for a winning reply. Each table row gives six one-byte scores for the
 * candidate, six for the kept turn, and the Choice expected. expectRows runs compareForLevel on
 * each row and reports any failure under the row's rule name. The bytes form three pairs: (a0,
 * a1), then (b0, b1), then (c0, c1).
 */
#include "ai/search/AIChoice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

// Six flat bytes let a table row fit on one line. evals() regroups them into the three pairs Evals
// takes, in the column order shown above the first test.
struct Scores {
    std::uint8_t a0, a1, b0, b1, c0, c1;
    Evals evals() const { return Evals{{a0, a1}, {b0, b1}, {c0, c1}}; }
};

struct Row {
    const char* rule;
    Scores candidate;
    Scores kept;
    Choice expected;
};

void expectRows(AILevel level, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        EXPECT_EQ(AIChoice::compareForLevel(level, row.candidate.evals(), row.kept.evals()), row.expected)
            << row.rule;
    }
}

//                      a0 a1 b0 b1 c0 c1
TEST(AIChoice, EasyPrefersFewerCapturesAndFewerHandedPlays) {
    // The last row differs in a1, b1, c0 and c1 yet expects Tie, so once a0 and b0 are equal the
    // other four scores do not matter for Easy. The second row takes a candidate with the higher
    // a0 (2 against 1) because its b0 is lower (0 against 1).
    expectRows(AILevel::Easy, {
        {"fewer groups", {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, Choice::Take},
        {"fewer extra plays handed over", {2, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, Choice::Take},
        {"more groups", {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, Choice::Reject},
        {"equal first pair, rest ignored", {1, 9, 1, 9, 9, 9}, {1, 0, 1, 0, 0, 0}, Choice::Tie},
    });
}

TEST(AIChoice, MediumAppliesTheFirstRuleThatFits) {
    // Medium reverses Easy on a0: the same 1 against 0 that Easy rejects as more groups is taken
    // here. The last three rows keep a0, b0 and c0 at zero and a1 + b1 at 4 on both sides (1 + 3
    // against 2 + 2). That leaves c1 alone to decide: lower takes, higher rejects, equal ties.
    expectRows(AILevel::Medium, {
        {"m1", {3, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, Choice::Reject},
        {"m2 more groups", {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, Choice::Take},
        {"m2 fewer handed", {0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, Choice::Take},
        {"m3", {0, 0, 0, 0, 5, 0}, {1, 0, 0, 0, 0, 0}, Choice::Reject},
        {"m4", {0, 0, 0, 9, 2, 9}, {0, 0, 0, 0, 1, 0}, Choice::Take},
        {"m5", {0, 0, 0, 0, 1, 0}, {0, 0, 0, 9, 2, 9}, Choice::Reject},
        {"m6", {0, 2, 0, 2, 0, 0}, {0, 1, 0, 1, 0, 5}, Choice::Reject},
        {"m7", {0, 1, 0, 1, 0, 5}, {0, 2, 0, 2, 0, 0}, Choice::Take},
        {"m8", {0, 1, 0, 3, 0, 1}, {0, 2, 0, 2, 0, 2}, Choice::Take},
        {"m9", {0, 1, 0, 3, 0, 2}, {0, 2, 0, 2, 0, 1}, Choice::Reject},
        {"m10", {0, 1, 0, 3, 0, 2}, {0, 2, 0, 2, 0, 2}, Choice::Tie},
    });
}

TEST(AIChoice, HardWeighsTurnAndReplyTogether) {
    // In h1, b0 = 200 and b1 = 100 sum to 300, which does not fit a byte; the row name says the
    // sum saturates, and the candidate is rejected. h13 ties even though c1 is 7 against 3.
    expectRows(AILevel::Hard, {
        {"h1 saturated sum", {9, 0, 200, 100, 0, 0}, {0, 0, 0, 0, 0, 0}, Choice::Reject},
        {"h2", {0, 0, 0, 0, 0, 0}, {9, 0, 0, 255, 0, 0}, Choice::Take},
        {"h3", {2, 0, 1, 1, 0, 0}, {1, 0, 1, 1, 0, 0}, Choice::Take},
        {"h4", {2, 2, 1, 2, 0, 0}, {1, 0, 0, 0, 0, 0}, Choice::Take},
        {"h5 take", {1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, Choice::Take},
        {"h5 reject", {1, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, Choice::Reject},
        {"h5 reject, kept gains", {2, 0, 1, 3, 0, 0}, {1, 0, 1, 1, 0, 0}, Choice::Reject},
        {"h6", {1, 0, 1, 1, 0, 0}, {2, 0, 1, 1, 0, 0}, Choice::Reject},
        {"h7", {0, 0, 0, 0, 0, 0}, {2, 2, 1, 0, 0, 0}, Choice::Reject},
        {"h8 reject", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, Choice::Reject},
        {"h8 take", {0, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, Choice::Take},
        {"h9", {0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 1, 0}, Choice::Take},
        {"h10", {0, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 0}, Choice::Take},
        {"h11", {0, 0, 0, 1, 0, 0}, {0, 0, 0, 2, 0, 0}, Choice::Take},
        {"h12", {0, 1, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, Choice::Reject},
        {"h13", {0, 1, 0, 1, 0, 7}, {0, 1, 0, 1, 0, 3}, Choice::Tie},
    });
}

TEST(AIChoice, UnknownLevelRejects) {
    const Evals better = Scores{0, 0, 0, 0, 0, 0}.evals();
    const Evals worse = Scores{1, 0, 1, 0, 0, 0}.evals();
    // Casting 3 gives a level outside Easy, Medium and Hard. The candidate is rejected even though
    // its a0 and b0 are both lower.
    EXPECT_EQ(AIChoice::compareForLevel(static_cast<AILevel>(3), better, worse), Choice::Reject);
}

TEST(AIChoice, WinningReplyTestDecidesOnlyWhenAReplyWins) {
    struct Case {
        std::uint8_t candidateB1, keptB1;
        bool decided;
        Choice choice;
    };
    // Only a b1 of 255 counts as a winning reply. Both at 255 tie, the side without it wins, and
    // 254 against 3 leaves the choice undecided.
    for (const Case& c : std::vector<Case>{{255, 255, true, Choice::Tie},
                                           {0, 255, true, Choice::Take},
                                           {255, 0, true, Choice::Reject},
                                           {254, 3, false, Choice::Reject}}) {
        Choice choice = Choice::Reject;
        const bool decided = AIChoice::lookForWorstEval(Scores{0, 0, 0, c.candidateB1, 0, 0}.evals(),
                                                         Scores{0, 0, 0, c.keptB1, 0, 0}.evals(), choice);
        EXPECT_EQ(decided, c.decided) << int(c.candidateB1) << " " << int(c.keptB1);
        // An undecided call gives no answer to check, so choice is compared only when decided.
        if (decided) {
            EXPECT_EQ(choice, c.choice);
        }
    }
}

} // namespace
} // namespace velmora
