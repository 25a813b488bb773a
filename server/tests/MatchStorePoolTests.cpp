// The server's SQLite store over several connections: writes that share a commit keep their own
// outcome, their events are signalled once committed, and reads do not wait for the writer.
#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/SqliteMatchStore.h"
#include "server/store/GroupCommit.h"
#include "server/store/MatchStorePool.h"
#include "server/store/StoreFactory.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <set>
#include <sqlite3.h>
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
        auto stores = StoreFactory::open((folder_ / "matches.sqlite").string(), {},
                                         [this](const std::string& recipient) { signalled(recipient); });
        ASSERT_TRUE(stores) << stores.error().message;
        stores_ = std::move(*stores);
    }
    void TearDown() override {
        stores_ = {};
        std::filesystem::remove_all(folder_);
    }

    matchservice::MatchDatabase& database() { return *stores_.matches; }

    // What a woken long poll would read, on a reader: the event must be there already.
    void signalled(const std::string& recipient) {
        auto visible =
            database().reading([&](matchservice::MatchStore& store) { return store.hasEvents(recipient); });
        std::lock_guard lock(mutex_);
        signals_.push_back({recipient, visible && *visible});
    }

    std::filesystem::path folder_;
    ServerStores stores_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, bool>> signals_;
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
            return bool(database().write([&](matchservice::WriteScope& scope) -> kit::Expected<void> {
                if (auto added = scope.players().insertPlayer(playerNumbered(i)); !added) return added;
                const auto& id = playerNumbered(i).playerID;
                if (auto added = scope.addEvent({id, matchservice::MatchEventKind::Turn, "m" + id, true});
                    !added)
                    return added;
                if (i % 3 == 0)
                    return kit::matchServiceError(kit::MatchServiceErrorCode::InvalidState, "refused");
                return {};
            }));
        }));
    std::set<std::string> kept;
    for (int i = 0; i < kWriters; ++i) {
        EXPECT_EQ(answers[i].get(), i % 3 != 0) << i;
        const auto& id = playerNumbered(i).playerID;
        auto found = database().reading([&](matchservice::MatchStore& store) { return store.player(id); });
        ASSERT_TRUE(found);
        EXPECT_EQ(found->has_value(), i % 3 != 0) << i;
        if (i % 3 != 0) kept.insert(id);
    }
    // Only the writes that landed wake anyone, each once, and only after their commit.
    std::lock_guard lock(mutex_);
    std::set<std::string> woken;
    for (const auto& [recipient, visible] : signals_) {
        EXPECT_TRUE(visible) << recipient << " was signalled before its event was committed";
        EXPECT_TRUE(woken.insert(recipient).second) << recipient;
    }
    EXPECT_EQ(woken, kept);
}

TEST_F(MatchStorePoolTest, AReadIsAnsweredWhileAWriteHoldsTheWriter) {
    ASSERT_TRUE(database().write(
        [](matchservice::WriteScope& scope) { return scope.players().insertPlayer(playerNumbered(1)); }));
    std::promise<void> writing;
    std::promise<void> release;
    auto writer = std::async(std::launch::async, [&] {
        return database().write([&](matchservice::WriteScope& scope) -> kit::Expected<void> {
            if (auto added = scope.players().insertPlayer(playerNumbered(2)); !added) return added;
            writing.set_value();
            release.get_future().wait();
            return {};
        });
    });
    writing.get_future().wait();
    auto reader = std::async(std::launch::async, [&] {
        return database().reading(
            [](matchservice::MatchStore& store) { return store.player(playerNumbered(1).playerID); });
    });
    const bool answered = reader.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(answered);
    auto read = reader.get();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->has_value());
    EXPECT_TRUE(writer.get());
}

// The shared commit itself fails, as on a full disk (the database refuses it here): every write of
// its batch is answered as failed, also those whose own savepoint went well, and none is stored.
TEST_F(MatchStorePoolTest, ACommitThatFailsAsAWholeFailsEveryWriteOfItsBatch) {
    auto* pool = dynamic_cast<MatchStorePool<matchservice::SqliteMatchStore>*>(stores_.matches.get());
    ASSERT_NE(pool, nullptr);
    const auto refuseCommits = [&](matchservice::WriteScope& scope, bool refuse) {
        int (*refusing)(void*) = [](void*) { return 1; };
        sqlite3_commit_hook(pool->connectionOf(scope)->connection(), refuse ? refusing : nullptr, nullptr);
    };
    constexpr int kWriters = 12;
    std::latch start(kWriters);
    std::vector<std::future<bool>> answers;
    for (int i = 0; i < kWriters; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            start.arrive_and_wait();
            return bool(database().write([&](matchservice::WriteScope& scope) -> kit::Expected<void> {
                refuseCommits(scope, true);
                return scope.players().insertPlayer(playerNumbered(i));
            }));
        }));
    for (int i = 0; i < kWriters; ++i) {
        EXPECT_FALSE(answers[i].get()) << i << " answered as stored";
        auto found = database().reading(
            [&](matchservice::MatchStore& store) { return store.player(playerNumbered(i).playerID); });
        ASSERT_TRUE(found);
        EXPECT_FALSE(found->has_value()) << i;
    }
    // The writer goes on once the database takes commits again.
    EXPECT_TRUE(database().write([&](matchservice::WriteScope& scope) -> kit::Expected<void> {
        refuseCommits(scope, false);
        return scope.players().insertPlayer(playerNumbered(99));
    }));
    EXPECT_TRUE(database()
                    .reading([](matchservice::MatchStore& store) {
                        return store.player(playerNumbered(99).playerID);
                    })
                    ->has_value());
}

// A leader whose transaction fails by something other than a standard exception still answers its
// batch, as failed, and the next write leads a batch of its own.
TEST(GroupCommit, ALeaderFailingByAnyExceptionAnswersItsBatchAndHandsTheLeadOn) {
    auto transactions = std::make_shared<std::atomic<int>>(0);
    auto commit = std::make_shared<GroupCommit>(
        [transactions](const std::function<void()>& runAll) -> kit::Expected<void> {
            if (++*transactions == 1) throw 42;
            runAll();
            return {};
        },
        [](const GroupCommit::Work& work) { return work(); });
    static const GroupCommit::Work write = [] { return kit::Expected<void>(); };
    EXPECT_FALSE(commit->run(write)) << "a write answered as stored without a commit";
    // On a thread of its own: with the lead left taken it would wait for ever.
    auto answered = std::make_shared<std::promise<bool>>();
    auto next = answered->get_future();
    std::thread([commit, answered] { answered->set_value(bool(commit->run(write))); }).detach();
    ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the lead stayed taken";
    EXPECT_TRUE(next.get());
}

} // namespace
} // namespace velmora::matchd
