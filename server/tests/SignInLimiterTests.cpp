#include "server/SignInLimiter.h"

#include <gtest/gtest.h>

namespace velmora::matchd {
namespace {

TEST(SignInLimiterTest, AnAccountIsHeldBackAfterItsFailuresUntilTheyLeaveTheWindow) {
    SignInLimiter limiter({3, 100, 300});
    for (double t : {0.0, 10.0, 20.0}) {
        EXPECT_FALSE(limiter.retryAfter("alice", "a", t));
        limiter.recordFailure("alice", "a", t);
    }
    auto wait = limiter.retryAfter("alice", "b", 30);
    ASSERT_TRUE(wait);
    EXPECT_DOUBLE_EQ(*wait, 270); // the first failure leaves the window at 300
    EXPECT_FALSE(limiter.retryAfter("bob", "b", 30));
    EXPECT_FALSE(limiter.retryAfter("alice", "a", 300.5));
}

TEST(SignInLimiterTest, AnAddressIsHeldBackAcrossAccountsAndASuccessClearsOnlyTheAccount) {
    SignInLimiter limiter({3, 4, 300});
    limiter.recordFailure("alice", "a", 0);
    limiter.recordFailure("alice", "a", 1);
    limiter.recordSuccess("alice");
    EXPECT_FALSE(limiter.retryAfter("alice", "a", 2));
    limiter.recordFailure("bob", "a", 2);
    limiter.recordFailure("carol", "a", 3);
    EXPECT_TRUE(limiter.retryAfter("dave", "a", 4));
    EXPECT_FALSE(limiter.retryAfter("dave", "elsewhere", 4));
}

} // namespace
} // namespace velmora::matchd
