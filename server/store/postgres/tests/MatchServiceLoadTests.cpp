// A crowded database must not change what a player outside the crowd sees: lists hold the player's own
// matches and a search outside the crowd's group opens a match of its own. Run on the SQLite store (the
// embedded service's and the server's) and the PostgreSQL store. How long those calls take beside the
// crowd is tools/bench/crowd's figure.
#include "matchservice/MatchRules.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "server/store/postgres/tests/StoreFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace kit;
using namespace velmora::matchservice;
using namespace matchd::testing;

constexpr int kCrowd = kCrowdOfWaitingMatches;

template <class Stores> class MatchServiceLoad : public ::testing::Test {
protected:
    // One database with only the other player, one with the crowd as well.
    struct Side {
        Stores stores;
        std::unique_ptr<MatchStore> store;
        std::unique_ptr<SingleConnectionDatabase> database;
        std::unique_ptr<MatchRules> rules;
    };

    void SetUp() override {
        for (auto* side : {&quiet, &crowded}) {
            auto prepared = side->stores.prepare();
            ASSERT_TRUE(prepared) << prepared.error().message;
            auto opened = side->stores.open();
            ASSERT_TRUE(opened) << opened.error().message;
            side->store = std::move(*opened);
            MatchRulesOptions options;
            options.now = [] { return 2'000'000.0; };
            side->database = std::make_unique<SingleConnectionDatabase>(*side->store);
            side->rules = std::make_unique<MatchRules>(*side->database, options);
            ASSERT_TRUE(side->rules->registerPlayer("eve", "Eve"));
            ASSERT_TRUE(side->rules->registerPlayer("dan", "Dan"));
            // Dan's own few matches.
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(side->rules->findMatch("dan", {2, 2, 1, {}}));
        }
        auto filled = crowded.store->transaction([&]() -> Expected<void> {
            for (int i = 0; i < kCrowd; ++i)
                if (auto added = crowded.store->insertMatch(waitingMatch("eve" + std::to_string(i), "eve", i));
                    !added)
                    return added;
            return {};
        });
        ASSERT_TRUE(filled) << filled.error().message;
    }

    Side quiet;
    Side crowded;
};

using LoadStoreKinds = ::testing::Types<SqliteStores, PostgresStores>;
class LoadStoreKindNames {
public:
    template <class T> static std::string GetName(int) {
        return std::is_same_v<T, SqliteStores> ? "Sqlite" : "Postgres";
    }
};
TYPED_TEST_SUITE(MatchServiceLoad, LoadStoreKinds, LoadStoreKindNames);

TYPED_TEST(MatchServiceLoad, AnotherPlayerSeesOnlyTheirOwnBesideACrowd) {
    ASSERT_TRUE(this->crowded.store);
    ASSERT_EQ(this->crowded.store->matchesOfPlayer("eve")->size(), static_cast<std::size_t>(kCrowd));

    for (auto* side : {&this->quiet, &this->crowded}) {
        auto list = side->rules->matchesForPlayer("dan");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->size(), 3u);
        // A search in a group where nobody waits opens a match of Dan's own.
        auto found = side->rules->findMatch("dan", {2, 2, 7, {}});
        ASSERT_TRUE(found) << found.error().message;
        EXPECT_EQ(found->status, MatchStatus::Matching);
    }

    // A search in the crowd's group joins its oldest match, not one of Dan's own.
    auto joined = this->crowded.rules->findMatch("dan", {2, 2, 0, {}});
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->matchID, "eve0");
    EXPECT_EQ(joined->status, MatchStatus::Open);
}

} // namespace
