// The server's SQLite store over several connections: writes that share a commit keep their own
// outcome, and reads do not wait for the writer.
#include "kit/gamekit/MatchServiceError.h"
#include "server/store/StoreFactory.h"

#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <unistd.h>

namespace velmora::matchd {
namespace {

class MatchStorePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("matchd-pool-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        auto stores = StoreFactory::open((folder_ / "matches.sqlite").string());
        ASSERT_TRUE(stores) << stores.error().message;
        stores_ = std::move(*stores);
    }
    void TearDown() override {
        stores_ = {};
        std::filesystem::remove_all(folder_);
    }

    kit::MatchStore& store() { return *stores_.matches; }

    std::filesystem::path folder_;
    ServerStores stores_;
};

kit::GamePlayer playerNumbered(int i) {
    return {"id" + std::to_string(i), "Player" + std::to_string(i), "Player " + std::to_string(i), false};
}

TEST_F(MatchStorePoolTest, WritesSharingACommitLandOrAreUndoneEachOnItsOwn) {
    constexpr int kWriters = 24;
    std::latch start(kWriters);
    std::vector<std::future<bool>> answers;
    for (int i = 0; i < kWriters; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            start.arrive_and_wait();
            // Every third write is refused after its insert: only its own row goes.
            return bool(store().transaction([&]() -> kit::Expected<void> {
                if (auto added = store().insertPlayer(playerNumbered(i)); !added) return added;
                if (i % 3 == 0) return kit::matchServiceError(kit::MatchServiceErrorCode::InvalidState, "refused");
                return {};
            }));
        }));
    for (int i = 0; i < kWriters; ++i) {
        EXPECT_EQ(answers[i].get(), i % 3 != 0) << i;
        auto found = store().player(playerNumbered(i).playerID);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->has_value(), i % 3 != 0) << i;
    }
}

TEST_F(MatchStorePoolTest, AReadIsAnsweredWhileAWriteHoldsTheWriter) {
    ASSERT_TRUE(store().insertPlayer(playerNumbered(1)));
    std::promise<void> writing;
    std::promise<void> release;
    auto writer = std::async(std::launch::async, [&] {
        return store().transaction([&]() -> kit::Expected<void> {
            if (auto added = store().insertPlayer(playerNumbered(2)); !added) return added;
            writing.set_value();
            release.get_future().wait();
            return {};
        });
    });
    writing.get_future().wait();
    auto reader = std::async(std::launch::async, [&] { return store().player(playerNumbered(1).playerID); });
    const bool answered = reader.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(answered);
    auto read = reader.get();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->has_value());
    EXPECT_TRUE(writer.get());
}

} // namespace
} // namespace velmora::matchd
