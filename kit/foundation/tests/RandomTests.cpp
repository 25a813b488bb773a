/*
 * Tests that Random repeats per seed, that below(n) stays in [0, n) with an even spread, and that
 * unit() stays in [0, 1).
 */
#include "kit/foundation/Random.h"

#include <gtest/gtest.h>
#include <vector>

namespace kit {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(7), b(7), c(8);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 20; ++i) {
        sa.push_back(a.below(1000));
        sb.push_back(b.below(1000));
        sc.push_back(c.below(1000));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Reseeding restarts the sequence, so the first draw repeats sa[0].
    a.seed(7);
    EXPECT_EQ(a.below(1000), sa[0]);
}

TEST(Random, DrawsStayInRangeAndSpreadEvenly) {
    Random random(42);
    // Zero and one both yield 0.
    EXPECT_EQ(random.below(0), 0u);
    EXPECT_EQ(random.below(1), 0u);
    std::vector<int> counts(6);
    for (int i = 0; i < 60000; ++i) ++counts[random.below(6)];
    // 60000 draws over 6 values average 10000 each; the tolerance of 500 allows a 5% drift.
    for (int count : counts) EXPECT_NEAR(count, 10000, 500);
    for (int i = 0; i < 1000; ++i) {
        double u = random.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_LT(random.below(UINT32_MAX), UINT32_MAX);
}

} // namespace
} // namespace kit
