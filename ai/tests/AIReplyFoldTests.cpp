#include "ai/search/AIBasicChooser.h"
#include "ai/search/Evals.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The opponent's best reply so far sits in side 1 of the turn's scores: its groups in b, the extra
// plays it hands back in a, its tiles in c. A reply replaces it when it takes more groups, or as
// many with fewer plays handed; on a tie of both, the larger tile count is kept.
TEST(AIReplyFold, TheBestReplyWinsOnGroupsThenHandedPlaysThenTiles) {
    struct Case {
        const char* what;
        Evals reply;
        std::uint8_t groups, handed, tiles;
    };
    // The best reply so far: 2 groups, 1 play handed, 5 tiles.
    const Case cases[] = {
        {"fewer groups", {{1, 1}, {0, 0}, {0, 9}}, 2, 1, 5},
        {"as many groups, more plays handed", {{0, 2}, {0, 3}, {0, 9}}, 2, 1, 5},
        {"as many groups, fewer plays handed", {{0, 2}, {0, 0}, {0, 3}}, 2, 0, 3},
        {"a tie, more tiles", {{0, 2}, {0, 1}, {0, 9}}, 2, 1, 9},
        {"a tie, fewer tiles", {{0, 2}, {0, 1}, {0, 2}}, 2, 1, 5},
        {"more groups, fewer plays handed", {{0, 3}, {0, 0}, {0, 2}}, 3, 0, 2},
        {"a winning reply", {{0, kWinningEval}, {0, 0}, {0, 1}}, kWinningEval, 0, 1},
    };
    for (const auto& c : cases) {
        Evals turn{{7, 1}, {4, 2}, {6, 5}};
        AIBasicChooser::foldReply(turn, c.reply);
        EXPECT_EQ(turn.b[1], c.groups) << c.what;
        EXPECT_EQ(turn.a[1], c.handed) << c.what;
        EXPECT_EQ(turn.c[1], c.tiles) << c.what;
        EXPECT_EQ(turn.a[0], 7) << c.what << ": the side that moved is not touched";
        EXPECT_EQ(turn.b[0], 4) << c.what;
        EXPECT_EQ(turn.c[0], 6) << c.what;
    }
}

} // namespace
} // namespace velmora
