/*
 * Tests that RecentMatches answers a lookup only for the exact version it holds for a match, keeps
 * the later version when handed an older copy, and stays within its byte budget by refusing an
 * oversized match and letting earlier entries go so the latest one remembered stays.
 */
#include "matchservice/RecentMatches.h"

#include <gtest/gtest.h>

namespace velmora::matchservice {
namespace {

// Builds a stored match with the given ID and version, and a payload of dataBytes bytes each set
// to 7; the payload size is what counts against a byte budget.
StoredMatch matchAt(const std::string& id, std::int64_t version, std::size_t dataBytes = 0) {
    StoredMatch stored;
    stored.match.matchID = id;
    stored.match.version = version;
    stored.match.matchData.assign(dataBytes, 7);
    return stored;
}

TEST(RecentMatches, AnswersOnlyTheVersionItKeepsAndKeepsTheLater) {
    RecentMatches recent;
    EXPECT_FALSE(recent.at("m1", 1));
    recent.remember(matchAt("m1", 2));
    recent.remember(matchAt("m1", 1)); // a slower reader's older copy
    EXPECT_FALSE(recent.at("m1", 1));
    ASSERT_TRUE(recent.at("m1", 2));
    recent.remember(matchAt("m1", 3, 5));
    EXPECT_FALSE(recent.at("m1", 2));
    EXPECT_EQ(recent.at("m1", 3)->match.matchData.size(), 5u);
}

TEST(RecentMatches, StaysWithinItsBytes) {
    // A 10 KiB budget: the 64 KiB match is never kept, and of 100 one-KiB matches only between one
    // and five remain, the last one remembered (m99) among them.
    RecentMatches recent(10 * 1024);
    recent.remember(matchAt("huge", 1, 64 * 1024));
    EXPECT_FALSE(recent.at("huge", 1));
    int kept = 0;
    for (int i = 0; i < 100; ++i)
        recent.remember(matchAt("m" + std::to_string(i), 1, 1024));
    for (int i = 0; i < 100; ++i)
        kept += recent.at("m" + std::to_string(i), 1) ? 1 : 0;
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 5);
    EXPECT_TRUE(recent.at("m99", 1));
}

} // namespace
} // namespace velmora::matchservice
