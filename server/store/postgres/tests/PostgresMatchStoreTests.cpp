// What only the PostgreSQL store has to get right: failed statements inside a transaction, several
// processes opening one new database together, and connection errors that keep the password out.
#include "kit/gamekit/MatchServiceError.h"
#include "server/store/postgres/PostgresConnection.h"
#include "server/store/postgres/tests/StoreFixtures.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace kit;
using namespace matchd;
using namespace matchd::testing;

class PostgresMatchStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& started = sharedPostgresServer();
        ASSERT_TRUE(started) << started.error().message;
        server = started->get();
        auto made = server->createDatabase(uniqueName("pg_"));
        ASSERT_TRUE(made) << made.error().message;
        url = *made;
    }

    PostgresTestServer* server = nullptr;
    std::string url;
};

// The database aborts a transaction at its first failed statement; work that carries on regardless
// must not be told its writes landed.
TEST_F(PostgresMatchStoreTest, AFailedStatementFailsItsWholeTransaction) {
    auto store = std::move(makePostgresMatchStore(url).value());
    ASSERT_TRUE(store->insertPlayer({"ann", "Ann", "Ann", false}));
    auto done = store->transaction([&]() -> Expected<void> {
        if (auto scored = store->setScore("elo", "ann", 1200); !scored) return scored;
        (void)store->insertPlayer({"ann2", "ANN", "ANN", false}); // taken name: fails
        return {};
    });
    ASSERT_FALSE(done);
    EXPECT_TRUE(isMatchServiceError(done.error(), MatchServiceErrorCode::Storage));
    EXPECT_FALSE(*store->score("elo", "ann"));
    EXPECT_TRUE(store->setScore("elo", "ann", 1100));
}

// An event goes out with COMMIT: the database refusing it (not valid text) must still fail the whole
// transaction, and what the transaction reads after adding it must see it.
TEST_F(PostgresMatchStoreTest, AWriteSentWithTheCommitCountsLikeAnyOther) {
    auto store = std::move(makePostgresMatchStore(url).value());
    ASSERT_TRUE(store->insertPlayer({"ann", "Ann", "Ann", false}));
    using velmora::matchservice::MatchEvent;
    using velmora::matchservice::MatchEventKind;
    auto refused = store->transaction([&]() -> Expected<void> {
        if (auto scored = store->setScore("elo", "ann", 1200); !scored) return scored;
        return store->addEvent(MatchEvent{"\xff\xfe", MatchEventKind::Turn, "m1", true});
    });
    ASSERT_FALSE(refused);
    EXPECT_TRUE(isMatchServiceError(refused.error(), MatchServiceErrorCode::Storage));
    EXPECT_FALSE(*store->score("elo", "ann"));

    bool seen = false;
    ASSERT_TRUE(store->transaction([&]() -> Expected<void> {
        if (auto added = store->addEvent(MatchEvent{"ann", MatchEventKind::Turn, "m1", true}); !added) return added;
        auto waiting = store->hasEvents("ann");
        if (!waiting) return waiting.error();
        seen = *waiting;
        return {};
    }));
    EXPECT_TRUE(seen);
    EXPECT_EQ(store->takeEvents("ann").value().size(), 1u);
}

// A match write with its events that is all its transaction sends stands alone, as one statement:
// nothing may follow it there. After another statement it is part of the transaction like any write.
TEST_F(PostgresMatchStoreTest, AMatchWriteWithItsEventsStandsAloneOnlyAsItsTransactionsOnlyStatement) {
    using velmora::matchservice::MatchEvent;
    using velmora::matchservice::MatchEventKind;
    auto store = std::move(makePostgresMatchStore(url).value());
    velmora::matchservice::StoredMatch stored;
    stored.match.matchID = "m1";
    stored.match.version = 1;
    stored.match.status = MatchStatus::Open;
    stored.match.participants = {{"ann", ParticipantStatus::Active, MatchOutcome::None, 1.0},
                                 {"bob", ParticipantStatus::Invited, MatchOutcome::None, std::nullopt}};
    ASSERT_TRUE(store->insertMatch(stored));
    const MatchEvent turn{"bob", MatchEventKind::Turn, "m1", true};
    auto next = stored;
    next.match.version = 2;

    const Error refusal = matchServiceError(MatchServiceErrorCode::InvalidState, "no");
    auto undone = store->transaction([&]() -> Expected<void> {
        if (auto scored = store->setScore("elo", "ann", 1200); !scored) return scored;
        if (auto written = store->updateMatchWithEvents(next, 1, {turn}); !written || !*written)
            return refusal;
        return refusal;
    });
    EXPECT_EQ(undone.error(), refusal);
    EXPECT_EQ(store->match("m1")->value().match.version, 1);
    EXPECT_FALSE(*store->score("elo", "ann"));
    EXPECT_TRUE(store->takeEvents("bob")->empty());

    auto followed = store->transaction([&]() -> Expected<void> {
        if (auto written = store->updateMatchWithEvents(next, 1, {turn}); !written || !*written)
            return refusal;
        return store->setScore("elo", "ann", 1200);
    });
    ASSERT_FALSE(followed);
    EXPECT_TRUE(isMatchServiceError(followed.error(), MatchServiceErrorCode::Storage));
    EXPECT_EQ(store->match("m1")->value().match.version, 2);
    EXPECT_EQ(*store->takeEvents("bob"), std::vector<MatchEvent>{turn});
    EXPECT_FALSE(*store->score("elo", "ann"));
    // The next transaction is a new one.
    EXPECT_TRUE(store->transaction([&] { return store->setScore("elo", "ann", 1100); }));
    EXPECT_EQ(store->score("elo", "ann").value(), 1100);
}

// The one-statement turn write runs at READ COMMITTED: it stays safe only while no write changes a
// match's seats or waiting state without a new version, so such a write is refused on every path.
TEST_F(PostgresMatchStoreTest, AChangeOfSeatsWithoutANewVersionIsRefused) {
    using velmora::matchservice::MatchEvent;
    using velmora::matchservice::MatchEventKind;
    using velmora::matchservice::StoredMatch;
    auto store = std::move(makePostgresMatchStore(url).value());
    StoredMatch waiting;
    waiting.match.matchID = "m1";
    waiting.match.version = 1;
    waiting.match.status = MatchStatus::Matching;
    waiting.playerGroup = 3;
    waiting.match.participants = {{"ann", ParticipantStatus::Active, MatchOutcome::None, 1.0},
                                  {std::nullopt, ParticipantStatus::Matching, MatchOutcome::None, std::nullopt}};
    ASSERT_TRUE(store->insertMatch(waiting));
    auto joined = waiting;
    joined.match.status = MatchStatus::Open;
    joined.match.participants[1] = {"bob", ParticipantStatus::Active, MatchOutcome::None, std::nullopt};
    const MatchEvent turn{"bob", MatchEventKind::Turn, "m1", true};

    const std::vector<std::pair<const char*, std::function<Expected<bool>(const StoredMatch&)>>> writes{
        {"in a transaction", [&](const StoredMatch& m) { return store->updateMatch(m, 1); }},
        {"with its events, alone", [&](const StoredMatch& m) {
             bool written = false;
             auto done = store->transaction([&]() -> Expected<void> {
                 auto updated = store->updateMatchWithEvents(m, 1, {turn});
                 if (!updated) return updated.error();
                 written = *updated;
                 return {};
             });
             return done ? Expected<bool>(written) : Expected<bool>(done.error());
         }},
    };
    for (const auto& [path, write] : writes) {
        for (const std::int64_t version : {std::int64_t{1}, std::int64_t{0}}) {
            auto kept = joined;
            kept.match.version = version;
            EXPECT_FALSE(write(kept).valueOr(false)) << path << ", version " << version;
            EXPECT_EQ(store->match("m1")->value().match.status, MatchStatus::Matching) << path;
            EXPECT_TRUE(store->matchesOfPlayer("bob")->empty()) << path;
            EXPECT_EQ(*store->waitingMatchIDs(3, "cid", 10), std::vector<std::string>{"m1"}) << path;
            EXPECT_TRUE(store->takeEvents("bob")->empty()) << path;
        }
    }
    // The same change with a new version lands.
    joined.match.version = 2;
    EXPECT_TRUE(writes.back().second(joined).valueOr(false));
    EXPECT_EQ(store->matchesOfPlayer("bob")->size(), 1u);
    EXPECT_TRUE(store->waitingMatchIDs(3, "cid", 10)->empty());
}

// The database server dropped the connection (restarted, or an administrator ended it): the call that
// finds out fails, and the store connects again for the next one.
TEST_F(PostgresMatchStoreTest, AStoreConnectsAgainAfterLosingItsConnection) {
    auto store = std::move(makePostgresMatchStore(url).value());
    ASSERT_TRUE(store->insertPlayer({"ann", "Ann", "Ann", false}));
    auto admin = std::move(PostgresConnection::open(server->socketUrl("postgres")).value());
    const auto database = url.substr(url.rfind('/') + 1);
    ASSERT_TRUE(admin->execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                               "WHERE datname = $1 AND pid <> pg_backend_pid()",
                               {PostgresParameter::text(database)}));
    (void)store->player("ann");
    auto again = store->player("ann");
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again->value_or(GamePlayer{}).alias, "Ann");
    EXPECT_TRUE(store->transaction([&] { return store->setScore("elo", "ann", 1000); }));
    // Lost again, this time found by a transaction's first statement, which goes out with BEGIN.
    ASSERT_TRUE(admin->execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                               "WHERE datname = $1 AND pid <> pg_backend_pid()",
                               {PostgresParameter::text(database)}));
    (void)store->transaction([&] { return store->setScore("elo", "ann", 900); });
    EXPECT_TRUE(store->transaction([&] { return store->setScore("elo", "ann", 800); }));
    EXPECT_EQ(store->score("elo", "ann").value(), 800);
}

TEST_F(PostgresMatchStoreTest, ServersStartingTogetherOnANewDatabaseAllGetTheirTables) {
    constexpr int kServers = 4;
    std::vector<Error> errors(kServers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kServers; ++i)
        threads.emplace_back([&, i] { errors[i] = makePostgresMatchStore(url).error(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& error : errors)
        EXPECT_EQ(error.message, "");
}

TEST_F(PostgresMatchStoreTest, ConnectionErrorsNeverCarryThePassword) {
    const std::string secret = "s3cret-Pa55";
    const auto port = std::to_string(server->port());
    struct Case {
        const char* what;
        std::string url;
    } cases[] = {
        {"wrong password", "postgresql://velmora:" + secret + "@127.0.0.1:" + port + "/postgres"},
        {"unknown account", "postgresql://nobody:" + secret + "@127.0.0.1:" + port + "/postgres"},
        {"nothing listening", "postgresql://velmora:" + secret + "@127.0.0.1:1/postgres"},
        {"unreadable address",
         "postgresql://velmora:" + secret + "@127.0.0.1:" + port + "/postgres?bad=" + secret},
        {"unreadable port", "postgresql://velmora:" + secret + "@127.0.0.1:" + secret + "/postgres"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = makePostgresMatchStore(c.url);
        ASSERT_FALSE(store);
        EXPECT_TRUE(isMatchServiceError(store.error(), MatchServiceErrorCode::Storage));
        EXPECT_EQ(store.error().message.find(secret), std::string::npos) << store.error().message;
    }
    EXPECT_TRUE(makePostgresMatchStore(url));
    EXPECT_TRUE(isPostgresDatabaseUrl(url));
    EXPECT_FALSE(isPostgresDatabaseUrl("/var/lib/velmora/matches.sqlite"));
}

} // namespace
