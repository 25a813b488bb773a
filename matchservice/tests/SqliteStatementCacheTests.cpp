// Statements kept prepared between uses: each use starts afresh, two uses at once never share one,
// and a store's connection still closes.
#include "kit/foundation/Paths.h"
#include "matchservice/SqliteMatchStore.h"
#include "matchservice/SqliteStatement.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velmora::matchservice {
namespace {

class SqliteStatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A file of each test's own: ctest runs them at once.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = kit::Paths::temp() / "gamekit-tests" /
                (std::string("statement-cache-") + test->name() + ".sqlite");
        std::filesystem::create_directories(path_.parent_path());
        removeFiles();
    }
    void TearDown() override { removeFiles(); }
    void removeFiles() {
        for (const auto* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }

    std::filesystem::path path_;
};

kit::GamePlayer playerNamed(const std::string& name) {
    return {name + "-id", name, name, false};
}

TEST_F(SqliteStatementCacheTest, AKeptReadSeesEachLaterCommitOfAnotherConnection) {
    auto writer = SqliteMatchStore::open(path_).value();
    auto reader = SqliteMatchStore::open(path_).value();
    for (const auto* name : {"Ann", "Bob", "Cid"}) {
        ASSERT_TRUE(writer->insertPlayer(playerNamed(name)));
        // The same kept statement each time, with a new binding, on a snapshot taken afresh.
        auto read = reader->player(std::string(name) + "-id");
        ASSERT_TRUE(read) << read.error().message;
        ASSERT_TRUE(*read) << name;
        EXPECT_EQ((*read)->alias, name);
    }
    auto missing = reader->player("nobody");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
}

TEST_F(SqliteStatementCacheTest, TwoUsesOfOneTextAtOnceHaveAStatementEach) {
    auto store = SqliteMatchStore::open(path_).value();
    SqliteStatement outer(store->statements(), "SELECT ?");
    outer.bind(std::int64_t{1});
    ASSERT_EQ(outer.step(), SQLITE_ROW);
    {
        SqliteStatement inner(store->statements(), "SELECT ?");
        inner.bind(std::int64_t{2});
        ASSERT_EQ(inner.step(), SQLITE_ROW);
        EXPECT_EQ(inner.integer(0), 2);
    }
    EXPECT_EQ(outer.integer(0), 1);
}

TEST_F(SqliteStatementCacheTest, TheLastConnectionClosesWithItsKeptStatements) {
    {
        auto store = SqliteMatchStore::open(path_).value();
        ASSERT_TRUE(store->insertPlayer(playerNamed("Ann")));
        ASSERT_TRUE(store->player("Ann-id"));
    }
    // Only a connection that really closed checkpoints and removes its write-ahead log.
    EXPECT_FALSE(std::filesystem::exists(path_.string() + "-wal"));
}

} // namespace
} // namespace velmora::matchservice
