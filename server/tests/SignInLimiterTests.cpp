#include "server/limits/SignInLimiter.h"

#include <gtest/gtest.h>

namespace velmora::matchd {
namespace {

TEST(SignInLimiterTest, AnAccountIsHeldBackAtAnAddressAfterItsAttemptsUntilTheyLeaveTheWindow) {
    SignInLimiter limiter({3, 100, 300});
    for (double t : {0.0, 10.0, 20.0})
        EXPECT_FALSE(limiter.reserve("alice", "a", t));
    auto wait = limiter.reserve("alice", "a", 30);
    ASSERT_TRUE(wait);
    EXPECT_DOUBLE_EQ(*wait, 270); // the first attempt leaves the window at 300
    EXPECT_FALSE(limiter.retryAfter("bob", "a", 30));
    // The owner elsewhere is not locked out by the guesses at "a".
    EXPECT_FALSE(limiter.retryAfter("alice", "b", 30));
    EXPECT_FALSE(limiter.reserve("alice", "a", 300.5));
}

TEST(SignInLimiterTest, PastTheAccountsLimitOnlyTheGuessingAddressesWaitAndEachFreshOneGetsOneAttempt) {
    SignInLimiter limiter({3, 100, 300, 5, 3600});
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(limiter.reserve("alice", "address" + std::to_string(i), i));
    // The owner, from anywhere that did not guess, is still checked.
    EXPECT_FALSE(limiter.retryAfter("alice", "fresh", 10));
    // A guessing address waits until the account has room or its own failure there is an hour old.
    auto wait = limiter.retryAfter("alice", "address4", 400);
    ASSERT_TRUE(wait);
    EXPECT_DOUBLE_EQ(*wait, 3200);
    EXPECT_FALSE(limiter.retryAfter("bob", "address4", 400));
    // A fresh address gets one attempt; a burst from it gets no more than that one.
    int taken = 0;
    for (int i = 0; i < 30; ++i)
        taken += !limiter.reserve("alice", "fresh", 500);
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(limiter.retryAfter("alice", "address0", 3600.5));
}

TEST(SignInLimiterTest, AttemptsCountFromTheirStartSoABurstIsHeldBackBeforeAnyResult) {
    SignInLimiter limiter({3, 100, 300});
    int taken = 0;
    for (int i = 0; i < 60; ++i)
        taken += !limiter.reserve("bob", "a", 5.0);
    EXPECT_EQ(taken, 3);
}

TEST(SignInLimiterTest, AnAddressIsHeldBackAcrossAccountsAndASuccessClearsOnlyItsOwnAttempt) {
    SignInLimiter limiter({3, 4, 300});
    EXPECT_FALSE(limiter.reserve("alice", "a", 0));
    EXPECT_FALSE(limiter.reserve("alice", "a", 1));
    limiter.recordSuccess("alice", "a", 1);
    EXPECT_FALSE(limiter.retryAfter("alice", "a", 2));
    EXPECT_FALSE(limiter.reserve("bob", "a", 2));
    EXPECT_FALSE(limiter.reserve("carol", "a", 3));
    EXPECT_FALSE(limiter.reserve("carol", "a", 3.5));
    EXPECT_TRUE(limiter.retryAfter("dave", "a", 4));
    EXPECT_FALSE(limiter.retryAfter("dave", "elsewhere", 4));
}

} // namespace
} // namespace velmora::matchd
