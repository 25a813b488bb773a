// A write from a stale read is refused by the rules themselves, whatever the store does: a store
// without a compare-and-set of its own (a careless new backend) must not let it through.
#include "kit/foundation/Paths.h"
#include "matchservice/MatchRules.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/SqliteMatchStore.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velmora::matchservice {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The SQLite store with its version check taken out: every update writes.
class UncheckedStore : public MatchStore {
public:
    // Takes ownership of an opened SQLite store; every member below forwards to it, and only
    // updateMatch changes what it passes on.
    explicit UncheckedStore(std::unique_ptr<SqliteMatchStore> inner) : inner_(std::move(inner)) {}

    // The expected version from the caller is discarded. A failed read passes its error through,
    // and a match that is not stored returns false without writing.
    kit::Expected<bool> updateMatch(const StoredMatch& match, std::int64_t) override {
        auto current = inner_->match(match.match.matchID);
        if (!current) return current.error();
        if (!*current) return false;
        // Passing the version just read as the expected one makes the inner store's compare always
        // match, so the write goes through whatever version the caller's copy had.
        return inner_->updateMatch(match, (*current)->match.version);
    }

    // Forwarded so that work the rules run inside a transaction uses the inner store's own
    // transaction.
    kit::Expected<void> transaction(const std::function<kit::Expected<void>()>& work) override {
        return inner_->transaction(work);
    }
    kit::Expected<std::optional<StoredMatch>> match(const std::string& id) override {
        return inner_->match(id);
    }
    kit::Expected<std::vector<StoredMatch>> allMatches() override { return inner_->allMatches(); }
    kit::Expected<std::vector<StoredMatch>> matchesOfPlayer(const std::string& id) override {
        return inner_->matchesOfPlayer(id);
    }
    kit::Expected<std::vector<StoredMatch>> matchesOfPlayerWithoutData(const std::string& id) override {
        return inner_->matchesOfPlayerWithoutData(id);
    }
    kit::Expected<PlayerMatchPage> matchesOfPlayerAfter(const std::string& id, std::int64_t position,
                                                        const MatchPageBounds& bounds) override {
        return inner_->matchesOfPlayerAfter(id, position, bounds);
    }
    kit::Expected<std::vector<std::string>> waitingMatchIDs(int group, const std::string& excluded,
                                                            std::size_t limit) override {
        return inner_->waitingMatchIDs(group, excluded, limit);
    }
    kit::Expected<MatchesWithTimeout> matchesWithTimeoutBefore(TimeoutKind kind, double before,
                                                               const std::optional<TimeoutPosition>& after,
                                                               std::size_t limit) override {
        return inner_->matchesWithTimeoutBefore(kind, before, after, limit);
    }
    kit::Expected<void> insertMatch(const StoredMatch& match) override { return inner_->insertMatch(match); }
    kit::Expected<void> deleteMatch(const std::string& id) override { return inner_->deleteMatch(id); }
    kit::Expected<std::optional<kit::GamePlayer>> player(const std::string& id) override {
        return inner_->player(id);
    }
    kit::Expected<std::optional<kit::GamePlayer>> playerWithAlias(const std::string& alias) override {
        return inner_->playerWithAlias(alias);
    }
    kit::Expected<void> insertPlayer(const kit::GamePlayer& player) override {
        return inner_->insertPlayer(player);
    }
    kit::Expected<std::optional<std::int64_t>> score(const std::string& board,
                                                     const std::string& id) override {
        return inner_->score(board, id);
    }
    kit::Expected<void> setScore(const std::string& board, const std::string& id,
                                 std::int64_t value) override {
        return inner_->setScore(board, id, value);
    }
    kit::Expected<std::vector<kit::LeaderboardScore>> scores(const std::string& board) override {
        return inner_->scores(board);
    }
    kit::Expected<std::vector<std::string>> friendsOf(const std::string& id) override {
        return inner_->friendsOf(id);
    }
    kit::Expected<void> addFriendship(const std::string& a, const std::string& b) override {
        return inner_->addFriendship(a, b);
    }
    kit::Expected<void> addFriendRequest(const kit::FriendRequest& request) override {
        return inner_->addFriendRequest(request);
    }
    kit::Expected<std::vector<kit::FriendRequest>> friendRequestsFor(const std::string& id) override {
        return inner_->friendRequestsFor(id);
    }
    kit::Expected<void> deleteFriendRequest(const std::string& sender,
                                            const std::string& recipient) override {
        return inner_->deleteFriendRequest(sender, recipient);
    }
    kit::Expected<void> addEvent(const MatchEvent& event) override { return inner_->addEvent(event); }
    kit::Expected<bool> hasEvents(const std::string& id) override { return inner_->hasEvents(id); }
    kit::Expected<void> dropEvents(const std::string& id, const std::string& matchID) override {
        return inner_->dropEvents(id, matchID);
    }
    kit::Expected<std::vector<MatchEvent>> takeEvents(const std::string& id) override {
        return inner_->takeEvents(id);
    }

private:
    // The only state; the wrapper owns the SQLite store and closes it when destroyed.
    std::unique_ptr<SqliteMatchStore> inner_;
};

// Builds the rules over the unchecked store, saves once from a fresh read, then saves again from
// the same older read and checks that the rules refuse it and that the stored match still holds
// the first save.
TEST(MatchRulesVersion, AStaleReadIsRefusedByTheRulesEvenOverAStoreThatDoesNotCompare) {
    const auto path = kit::Paths::temp() / "gamekit-tests" / "stale-rule.sqlite";
    // Removes a database left by an earlier run, with its write-ahead log and shared-memory files,
    // so the players and match below are created afresh.
    for (const auto* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    UncheckedStore store(SqliteMatchStore::open(path).value());
    MatchRulesOptions options;
    // The one-byte payloads below fit under this limit.
    options.matchDataMaximumSize = 16;
    // A fixed clock, so every time the rules record is the same on each run.
    options.now = [] { return 1'000'000.0; };
    // The rules reach the store only through this database, so the version check under test has to
    // happen in the rules and not in SQLite.
    SingleConnectionDatabase rulesDatabase(store);
    MatchRules rules(rulesDatabase, options);
    // Each player's ID and alias are the same name.
    for (const auto* name : {"ann", "bob"})
        ASSERT_TRUE(rules.registerPlayer(name, name));

    // Ann opens a match with Bob invited; opened is her copy of it at its first version.
    auto opened = rules.findMatch("ann", {2, 2, 0, {"bob"}});
    ASSERT_TRUE(opened);
    // saved is the match as written, carrying the version the store now holds.
    auto saved = rules.saveCurrentTurn("ann", *opened, Bytes{1});
    ASSERT_TRUE(saved);

    // Ann writes again from the read she had before her save: her save would be lost.
    auto stale = rules.saveCurrentTurn("ann", *opened, Bytes{2});
    // opened still has the version from before the first save, so this save must fail with
    // StaleVersion even though the store would have written it.
    ASSERT_FALSE(stale);
    EXPECT_TRUE(kit::isMatchServiceError(stale.error(), kit::MatchServiceErrorCode::StaleVersion))
        << stale.error().message;
    // Read straight from the store to see what was actually kept, not what the rules reported.
    auto kept = store.match(opened->matchID).value();
    ASSERT_TRUE(kept);
    // The version and data are still those of the first save; a write that slipped through would
    // have replaced the data with 2.
    EXPECT_EQ(kept->match.version, saved->version);
    EXPECT_EQ(kept->match.matchData, Bytes{1});

    // The fresh read still writes.
    EXPECT_TRUE(rules.saveCurrentTurn("ann", *saved, Bytes{3}));
}

} // namespace
} // namespace velmora::matchservice
