/*
 * Tests RetryBackoff delays: each takeDelay doubles the last one, starting from the first delay
 * and capped at the longest, and reset goes back to the first. The defaults are 1 and 4 seconds.
 */
#include "kit/foundation/RetryBackoff.h"

#include <gtest/gtest.h>
#include <vector>

namespace kit {
namespace {

std::vector<double> takeDelays(RetryBackoff& backoff, int count) {
    std::vector<double> delays;
    for (int i = 0; i < count; ++i)
        delays.push_back(backoff.takeDelay());
    return delays;
}

TEST(RetryBackoff, DoublesFromOneSecondUpToFour) {
    RetryBackoff backoff;
    EXPECT_EQ(takeDelays(backoff, 5), (std::vector<double>{1, 2, 4, 4, 4}));
}

TEST(RetryBackoff, StartsOverAfterASuccess) {
    RetryBackoff backoff;
    takeDelays(backoff, 3);
    backoff.reset();
    EXPECT_EQ(takeDelays(backoff, 3), (std::vector<double>{1, 2, 4}));
}

TEST(RetryBackoff, KeepsItsOwnBounds) {
    // With custom bounds, 0.2 doubles to 0.4 and then 0.8, which is the cap.
    RetryBackoff backoff(0.2, 0.8);
    EXPECT_EQ(backoff.firstDelay(), 0.2);
    EXPECT_EQ(takeDelays(backoff, 4), (std::vector<double>{0.2, 0.4, 0.8, 0.8}));
}

// Doubling 1 gives 2, which is above the longest of 1.5, so the second delay is cut to 1.5 and
// stays there.
TEST(RetryBackoff, LongestBelowTwiceTheFirstCapsTheSecondWait) {
    RetryBackoff backoff(1, 1.5);
    EXPECT_EQ(takeDelays(backoff, 3), (std::vector<double>{1, 1.5, 1.5}));
}

} // namespace
} // namespace kit
