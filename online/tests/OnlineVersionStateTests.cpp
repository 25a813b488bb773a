// Where an online game stands against its match's versions, as its sender and its reads share it:
// the newest read held back while sends are out, and a send that must go again.
#include "online/game/OnlineVersionState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmora::test {
namespace {

kit::TurnBasedMatch readAt(std::int64_t version) {
    kit::TurnBasedMatch read;
    read.version = version;
    return read;
}

// Reads answer in any order: the one held back is the newest, and it waits until no send is out.
TEST(OnlineVersionState, TheNewestReadHeldBackGoesOnceNoSendIsOut) {
    for (const std::vector<std::int64_t>& answered : {std::vector<std::int64_t>{4, 6, 5}, {6, 4}, {5}}) {
        OnlineVersionState versions;
        versions.sendLeft();
        versions.waitingSave();
        for (auto version : answered)
            versions.deferRead(readAt(version));
        EXPECT_FALSE(versions.takeDeferredRead()) << "a send is out";
        versions.sendAnswered();
        EXPECT_FALSE(versions.takeDeferredRead()) << "a save waits to go";
        versions.takeWaitingSave();
        const auto read = versions.takeDeferredRead();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->version, *std::max_element(answered.begin(), answered.end()));
        EXPECT_FALSE(versions.takeDeferredRead()) << "taken once";
    }
}

// A send put back goes first, with the saves asked for meanwhile: an end of turn on either side stays one.
TEST(OnlineVersionState, ASendPutBackTakesTheSavesMadeMeanwhile) {
    struct Case {
        SaveKind putBack, meanwhile, goes;
    };
    for (const auto& [putBack, meanwhile, goes] :
         {Case{SaveKind::MidTurn, SaveKind::MidTurn, SaveKind::MidTurn},
          Case{SaveKind::EndOfTurn, SaveKind::MidTurn, SaveKind::EndOfTurn},
          Case{SaveKind::MidTurn, SaveKind::EndOfTurn, SaveKind::EndOfTurn}}) {
        OnlineVersionState versions;
        std::vector<int> answered;
        OnlineVersionState::Save sent{putBack, {[&](auto) { answered.push_back(1); }}, 7};
        auto& waiting = versions.waitingSave();
        waiting.kind = meanwhile;
        waiting.completions.push_back([&](auto) { answered.push_back(2); });
        versions.putBackSave(std::move(sent));
        auto next = versions.takeWaitingSave();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->kind, goes);
        EXPECT_EQ(next->sentDigest, 7u);
        for (const auto& completion : next->completions)
            completion(std::nullopt);
        EXPECT_EQ(answered, (std::vector<int>{1, 2}));
    }
}

} // namespace
} // namespace velmora::test
