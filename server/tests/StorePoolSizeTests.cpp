// The pool sizes the server is told open that many database connections, on both stores.
#include "server/store/StoreFactory.h"
#include "server/store/postgres/PostgresConnection.h"
#include "server/tests/MatchServerTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::matchd {
namespace {

// Descriptors of this process open on `file`: SQLite keeps one per connection.
int openDescriptorsOf(const std::filesystem::path& file) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec))
        if (std::filesystem::read_symlink(entry.path(), ec) == file) ++count;
    return count;
}

// Sessions the PostgreSQL server holds on `database`, this counting one among them.
int sessionsOn(const std::string& database) {
    auto counter = ::matchd::PostgresConnection::open(database);
    if (!counter) return -1;
    auto counted = (*counter)->execute(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()");
    return counted ? static_cast<int>(counted->integer(0, 0)) - 1 : -1;
}

class StorePoolSizeTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("matchd-pool-sizes-" + std::to_string(::getpid()) + "-" + storeKindName({GetParam(), 0}));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Connections the stores hold with `sizes` beyond those they hold with the smallest pool, both
    // open at once: a closed PostgreSQL session may linger a moment in the count.
    int connectionsBeyondSmallest(const StorePoolSizes& sizes) {
        const auto database = testDatabaseAddress(GetParam(), folder_);
        const auto count = [&] {
            return GetParam() == StoreKind::Sqlite ? openDescriptorsOf(std::filesystem::weakly_canonical(database))
                                                   : sessionsOn(database);
        };
        const int before = count();
        auto smallest = StoreFactory::open(database, {0, 1});
        EXPECT_TRUE(smallest) << smallest.error().message;
        const int withSmallest = count();
        auto asked = StoreFactory::open(database, sizes);
        EXPECT_TRUE(asked) << asked.error().message;
        return (count() - withSmallest) - (withSmallest - before);
    }

    std::filesystem::path folder_;
};

TEST_P(StorePoolSizeTest, OpensTheConnectionsAskedFor) {
    if (GetParam() == StoreKind::Sqlite) {
        EXPECT_EQ(connectionsBeyondSmallest({3, 1}), 3);
        EXPECT_EQ(connectionsBeyondSmallest({8, 1}), 8);
    } else {
        EXPECT_EQ(connectionsBeyondSmallest({0, 4}), 3);
        EXPECT_EQ(connectionsBeyondSmallest({0, 9}), 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StorePoolSizeTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
