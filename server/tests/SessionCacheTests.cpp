/*
 * Tests how SessionCache decides whether a remembered digest still has a holder. An entry answers
 * only from the moment it was read until kRecheckSeconds later, and only while its token has not
 * expired. A remember that carries a mark taken before a forget of the same digest is dropped.
 */
#include "server/accounts/SessionCache.h"

#include <gtest/gtest.h>

namespace velmora::matchd {
namespace {

// The read time of every entry; each case sets its expiry and query time relative to it.
constexpr double kReadAt = 1000;

TEST(SessionCacheTest, AnEntryAnswersOnlyWhileFreshAndBeforeItsTokenExpires) {
    struct Case {
        const char* what;
        double expiresAt;
        double askedAt;
        bool answered;
    };
    const double recheck = SessionCache::kRecheckSeconds;
    // Both bounds are exclusive: asking at exactly kReadAt + recheck is refused, and an expiry
    // equal to the query time ("fresh but expired") is refused too.
    for (const auto& c : {Case{"just read", kReadAt + 3600, kReadAt, true},
                          Case{"just before the recheck", kReadAt + 3600, kReadAt + recheck * 0.9, true},
                          Case{"at the recheck", kReadAt + 3600, kReadAt + recheck, false},
                          Case{"fresh but expired", kReadAt + recheck / 2, kReadAt + recheck / 2, false},
                          Case{"a clock set back", kReadAt + 3600, kReadAt - 1, false}}) {
        SessionCache cache;
        // The mark is taken right here, so no forget comes between it and the remember.
        cache.remember("digest", "alice", c.expiresAt, kReadAt, cache.markRead());
        EXPECT_EQ(cache.holder("digest", c.askedAt).has_value(), c.answered) << c.what;
        EXPECT_FALSE(cache.holder("other", c.askedAt)) << c.what;
    }
}

TEST(SessionCacheTest, AReadThatBeganBeforeASignOutIsNotRemembered) {
    SessionCache cache;
    // Taken before the forget, so the remember below carries a stale mark.
    const auto mark = cache.markRead();
    // The store answered the token, then it was signed out and forgotten before the answer was kept.
    cache.forget("digest");
    cache.remember("digest", "alice", kReadAt + 3600, kReadAt, mark);
    EXPECT_FALSE(cache.holder("digest", kReadAt));

    // A mark taken after the forget lets the same answer be kept.
    cache.remember("digest", "alice", kReadAt + 3600, kReadAt, cache.markRead());
    EXPECT_EQ(cache.holder("digest", kReadAt), "alice");
    cache.forget("digest");
    EXPECT_FALSE(cache.holder("digest", kReadAt));
}

} // namespace
} // namespace velmora::matchd
