// The match store in one SQLite file (WAL, busy timeout), shareable by several processes.
#pragma once

#include "matchservice/IndexedMatchStore.h"

#include <filesystem>
#include <memory>

struct sqlite3;

namespace velmora::matchservice {

class SqliteStatement;
class SqliteStatementCache;

class SqliteMatchStore : public IndexedMatchStore {
public:
    // Opens (or makes) the database file and its tables.
    static kit::Expected<std::unique_ptr<SqliteMatchStore>> open(const std::filesystem::path& path);
    ~SqliteMatchStore() override;

    // The open connection, for a server's own tables that must change in the same transactions.
    sqlite3* connection() const { return db_; }
    // The connection's prepared statements, for those tables' statements too.
    SqliteStatementCache& statements() const { return *statements_; }

    // Changes whenever another connection commits (SQLite's data version); cheap to poll.
    kit::Expected<std::int64_t> dataVersion();

    // One write transaction at a time across processes (BEGIN IMMEDIATE); nested calls join it.
    kit::Expected<void> transaction(const std::function<kit::Expected<void>()>& work) override;

    kit::Expected<std::optional<StoredMatch>> match(const std::string& matchID) override;
    kit::Expected<std::vector<StoredMatch>> allMatches() override;
    kit::Expected<std::vector<StoredMatch>> matchesOfPlayer(const std::string& playerID) override;
    kit::Expected<std::vector<StoredMatch>> matchesOfPlayerWithoutData(const std::string& playerID) override;
    kit::Expected<PlayerMatchPage> matchesOfPlayerAfter(const std::string& playerID, std::int64_t position,
                                                        const MatchPageBounds& bounds) override;
    kit::Expected<std::vector<std::string>>
    waitingMatchIDs(int playerGroup, const std::string& excludedPlayer, std::size_t limit) override;
    kit::Expected<MatchesWithTimeout> matchesWithTimeoutBefore(TimeoutKind kind, double before,
                                                               const std::optional<TimeoutPosition>& after,
                                                               std::size_t limit) override;

    kit::Expected<std::optional<kit::GamePlayer>> player(const std::string& playerID) override;
    kit::Expected<std::optional<kit::GamePlayer>> playerWithAlias(const std::string& alias) override;
    kit::Expected<void> insertPlayer(const kit::GamePlayer& player) override;

    kit::Expected<std::optional<std::int64_t>> score(const std::string& leaderboardID,
                                                     const std::string& playerID) override;
    kit::Expected<void> setScore(const std::string& leaderboardID, const std::string& playerID,
                                 std::int64_t value) override;
    kit::Expected<std::vector<kit::LeaderboardScore>> scores(const std::string& leaderboardID) override;

    kit::Expected<std::vector<std::string>> friendsOf(const std::string& playerID) override;
    kit::Expected<void> addFriendship(const std::string& a, const std::string& b) override;
    kit::Expected<void> addFriendRequest(const kit::FriendRequest& request) override;
    kit::Expected<std::vector<kit::FriendRequest>> friendRequestsFor(const std::string& recipientID) override;
    kit::Expected<void> deleteFriendRequest(const std::string& senderID,
                                            const std::string& recipientID) override;

    kit::Expected<void> addEvent(const MatchEvent& event) override;
    kit::Expected<bool> hasEvents(const std::string& recipientID) override;
    kit::Expected<std::vector<MatchEvent>> takeEvents(const std::string& recipientID) override;
    kit::Expected<void> dropEvents(const std::string& recipientID, const std::string& matchID) override;

private:
    explicit SqliteMatchStore(sqlite3* db);
    kit::Expected<void> execute(const char* sql);
    // One statement without results, kept prepared.
    kit::Expected<void> executeOne(const char* sql);
    kit::Expected<void> makeTables();
    // Builds the seats and waiting index once for a database made before it.
    kit::Expected<void> makeSeatIndex();
    // Adds and indexes the pending time-out columns once for a database made before them.
    kit::Expected<void> makeTimeoutIndex();
    kit::Expected<void> fillPendingTimeouts();
    kit::Expected<void> insertMatchWithIndex(const StoredMatch& stored) override;
    kit::Expected<bool> updateMatchWithIndex(const StoredMatch& stored,
                                             std::int64_t expectedVersion) override;
    kit::Expected<void> deleteMatchWithIndex(const std::string& matchID) override;
    // Seats and waiting state of a match, written afresh.
    kit::Expected<void> index(const StoredMatch& stored);
    kit::Expected<void> dropFromIndex(const std::string& matchID);
    kit::Expected<StoredMatch> matchInRow(const SqliteStatement& row);
    kit::Expected<std::vector<StoredMatch>> matchesIn(SqliteStatement& rows, const char* what);
    kit::Error failure(const char* what) const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<SqliteStatementCache> statements_;
    int transactionDepth_ = 0;
};

} // namespace velmora::matchservice
