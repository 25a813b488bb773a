/*
 * Checks two parts of the search's per-thread state. ReplyMemo stores reply scores under a
 * ReplyKey and its hash. SearchWorkspace lends a thread's SearchBuffers to one search at a time.
 * keyWithCount builds keys on the same empty 5x5 board that differ only in the play count, so
 * different counts give distinct entries.
 */
#include "ai/search/ReplyMemo.h"
#include "ai/search/SearchWorkspace.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

ReplyKey keyWithCount(unsigned playsCount) {
    GameboardState board;
    board.tileNumberBySide = 5;
    return ReplyKey::of(board, Node{}, 0, playsCount, 2, 0, 1, Evals{});
}

TEST(ReplyMemo, ForgetsEverythingOnClearAndStoresAgain) {
    ReplyMemo memo;
    const ReplyKey key = keyWithCount(2);
    const Evals scores{{0, 3}, {0, 1}, {0, 4}};
    memo.store(key, key.hash(), scores);
    ASSERT_NE(memo.find(key, key.hash()), nullptr);

    memo.clear();
    // After clear the old entry is gone, and both keys can be stored again, each found with its
    // own scores.
    EXPECT_EQ(memo.find(key, key.hash()), nullptr);
    const ReplyKey other = keyWithCount(3);
    memo.store(other, other.hash(), scores);
    memo.store(key, key.hash(), Evals{{0, 1}, {0, 0}, {0, 0}});
    ASSERT_NE(memo.find(key, key.hash()), nullptr);
    EXPECT_EQ(memo.find(key, key.hash())->a[1], 1);
    EXPECT_EQ(memo.find(other, other.hash())->c[1], 4);
}

// The thread's buffers serve one search after another, readied each time; a search nested in another
// on the same thread must not share them.
TEST(SearchWorkspace, LendsTheThreadsBuffersOneSearchAtATime) {
    SearchBuffers* first = nullptr;
    {
        SearchWorkspace workspace(true);
        first = &workspace.buffers();
        first->playsApplied = 7;
        const ReplyKey key = keyWithCount(2);
        first->replyMemo().store(key, key.hash(), Evals{});

        // A workspace opened while another is alive on the same thread gets separate, zeroed
        // buffers.
        SearchWorkspace nested(false);
        EXPECT_NE(&nested.buffers(), first);
        EXPECT_EQ(nested.buffers().playsApplied, 0u);
    }
    // Once the first workspace closes, the next one gets the same buffers back, with the counter,
    // the reference flag and the memo all reset.
    SearchWorkspace again(false);
    EXPECT_EQ(&again.buffers(), first);
    EXPECT_EQ(again.buffers().playsApplied, 0u);
    EXPECT_FALSE(again.buffers().referenceSearch);
    const ReplyKey key = keyWithCount(2);
    EXPECT_EQ(again.buffers().replyMemo().find(key, key.hash()), nullptr);
}

} // namespace
} // namespace velmora
