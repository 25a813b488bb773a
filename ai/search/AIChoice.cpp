/*
 * Decides whether a search keeps its turn k or takes candidate s by comparing their Evals. Index 0
 * holds the turn's own groups, handed-over plays and tiles; index 1 holds the folded best reply,
 * with b as the reply's groups and a as its handed-over plays. lookForWorstEval answers when a
 * reply wins, and compareForLevel holds each level's ordinary rule.
 */
#include "ai/search/AIChoice.h"

namespace velmora {

namespace {

constexpr Choice takeOrReject(bool take) { return take ? Choice::Take : Choice::Reject; }

} // namespace

Choice AIChoice::compareForLevel(AILevel level, const Evals& s, const Evals& k) {
    switch (level) {
    case AILevel::Easy:
        return compareEasy(s, k);
    case AILevel::Medium:
        return compareMedium(s, k);
    case AILevel::Hard:
        return compareHard(s, k);
    }
    return Choice::Reject;
}

bool AIChoice::lookForWorstEval(const Evals& s, const Evals& k, Choice& choice) {
    // kWinningEval in b[1] means the opponent's best reply wins, so a candidate escaping a kept
    // turn's winning reply is taken.
    const bool keptReplyWins = k.b[1] == kWinningEval;
    const bool candidateReplyWins = s.b[1] == kWinningEval;
    if (keptReplyWins && candidateReplyWins) {
        choice = Choice::Tie;
    } else if (keptReplyWins) {
        choice = Choice::Take;
    } else if (candidateReplyWins) {
        choice = Choice::Reject;
    } else {
        return false;
    }
    return true;
}

// The easy player prefers turns that capture less and hand over fewer extra plays.
Choice AIChoice::compareEasy(const Evals& s, const Evals& k) {
    if (s.a[0] < k.a[0] || s.b[0] < k.b[0]) return Choice::Take;
    if (s.a[0] == k.a[0] && s.b[0] == k.b[0]) return Choice::Tie;
    return Choice::Reject;
}

Choice AIChoice::compareMedium(const Evals& s, const Evals& k) {
    // Medium never takes a turn handing over more plays, then wants more groups; then tiles, then
    // the reply, break ties.
    if (s.b[0] > k.b[0]) return Choice::Reject;
    if (s.a[0] > k.a[0] || s.b[0] < k.b[0]) return Choice::Take;
    if (s.a[0] < k.a[0]) return Choice::Reject;
    if (s.c[0] != k.c[0]) return takeOrReject(s.c[0] > k.c[0]);
    // Only a reply that both captures more and hands over more rejects: s at index 1 (a 2, b 3)
    // against k (a 1, b 1) is rejected.
    if (s.b[1] > k.b[1] && s.a[1] > k.a[1]) return Choice::Reject;
    if (s.b[1] < k.b[1] && s.a[1] < k.a[1]) return Choice::Take;
    if (s.c[1] != k.c[1]) return takeOrReject(s.c[1] < k.c[1]);
    return Choice::Tie;
}

Choice AIChoice::compareHard(const Evals& s, const Evals& k) {
    // sB adds the turn's handed-over plays to the reply's groups, and sA adds its groups to the
    // reply's handed-over plays, both saturating.
    const unsigned sA = saturatingAdd(s.a[0], s.a[1]);
    const unsigned sB = saturatingAdd(s.b[0], s.b[1]);
    const unsigned lA = saturatingAdd(k.a[0], k.a[1]);
    const unsigned lB = saturatingAdd(k.b[0], k.b[1]);

    if (sB == kWinningEval) return Choice::Reject;
    if (lB == kWinningEval) return Choice::Take;
    if (s.a[0] > k.a[0]) {
        // A candidate capturing more groups is taken when its combined losses are no higher:
        // s.a[0] 2 over k.a[0] 1, with sB 1 and lB 3, takes.
        if (sB <= lB || sA > sB) return Choice::Take;
        // One group for one handed-over play, against a kept turn that gains nothing at all.
        return takeOrReject(lA == 0 && s.a[0] == 1 && s.b[0] == 1 && s.a[1] >= s.b[1]);
    }
    if (k.a[0] > s.a[0]) {
        if (lB <= sB || lA > lB) return Choice::Reject;
        return takeOrReject(!(sA == 0 && k.a[0] == 1 && k.b[0] == 1 && k.a[1] >= k.b[1]));
    }
    if (s.c[0] != k.c[0]) return takeOrReject(s.c[0] > k.c[0]);
    if (s.b[0] != k.b[0]) return takeOrReject(s.b[0] < k.b[0]);
    if (s.b[1] != k.b[1]) return takeOrReject(s.b[1] < k.b[1]);
    if (s.a[1] != k.a[1]) return takeOrReject(s.a[1] > k.a[1]);
    return Choice::Tie;
}

} // namespace velmora
