// The match store in one SQLite file (WAL, busy timeout), shareable by several processes.
#pragma once

#include "matchservice/IndexedMatchStore.h"

#include <filesystem>
#include <memory>

struct sqlite3;

namespace kit {

class SqliteStatement;

class SqliteMatchStore : public IndexedMatchStore {
public:
    // Opens (or makes) the database file and its tables.
    static Expected<std::unique_ptr<SqliteMatchStore>> open(const std::filesystem::path& path);
    ~SqliteMatchStore() override;

    // The open connection, for a server's own tables that must change in the same transactions.
    sqlite3* connection() const { return db_; }

    // Changes whenever another connection commits (SQLite's data version); cheap to poll.
    Expected<std::int64_t> dataVersion();

    // One write transaction at a time across processes (BEGIN IMMEDIATE); nested calls join it.
    Expected<void> transaction(const std::function<Expected<void>()>& work) override;

    Expected<std::optional<StoredMatch>> match(const std::string& matchID) override;
    Expected<std::vector<StoredMatch>> allMatches() override;
    Expected<std::vector<StoredMatch>> matchesOfPlayer(const std::string& playerID) override;
    Expected<std::vector<std::string>> waitingMatchIDs(int playerGroup, const std::string& excludedPlayer,
                                                        std::size_t limit) override;

    Expected<std::optional<GamePlayer>> player(const std::string& playerID) override;
    Expected<std::optional<GamePlayer>> playerWithAlias(const std::string& alias) override;
    Expected<void> insertPlayer(const GamePlayer& player) override;

    Expected<std::optional<std::int64_t>> score(const std::string& leaderboardID,
                                                const std::string& playerID) override;
    Expected<void> setScore(const std::string& leaderboardID, const std::string& playerID,
                            std::int64_t value) override;
    Expected<std::vector<LeaderboardScore>> scores(const std::string& leaderboardID) override;

    Expected<std::vector<std::string>> friendsOf(const std::string& playerID) override;
    Expected<void> addFriendship(const std::string& a, const std::string& b) override;
    Expected<void> addFriendRequest(const FriendRequest& request) override;
    Expected<std::vector<FriendRequest>> friendRequestsFor(const std::string& recipientID) override;
    Expected<void> deleteFriendRequest(const std::string& senderID, const std::string& recipientID) override;

    Expected<void> addEvent(const MatchEvent& event) override;
    Expected<bool> hasEvents(const std::string& recipientID) override;
    Expected<std::vector<MatchEvent>> takeEvents(const std::string& recipientID) override;

private:
    explicit SqliteMatchStore(sqlite3* db);
    Expected<void> execute(const char* sql);
    Expected<void> makeTables();
    Expected<void> insertMatchWithIndex(const StoredMatch& stored) override;
    Expected<bool> updateMatchWithIndex(const StoredMatch& stored, std::int64_t expectedVersion) override;
    Expected<void> deleteMatchWithIndex(const std::string& matchID) override;
    // Seats and waiting state of a match, written afresh.
    Expected<void> index(const StoredMatch& stored);
    Expected<void> dropFromIndex(const std::string& matchID);
    Expected<StoredMatch> matchInRow(const SqliteStatement& row);
    Expected<std::vector<StoredMatch>> matchesIn(SqliteStatement& rows, const char* what);
    Error failure(const char* what) const;

    sqlite3* db_ = nullptr;
    int transactionDepth_ = 0;
};

} // namespace kit
