// The match store in a PostgreSQL database, shareable by several server processes: one row per match,
// its version checked in the UPDATE itself, its statements run by a PostgresTransactionEngine.
#pragma once

#include "matchservice/IndexedMatchStore.h"
#include "server/store/postgres/PostgresConnection.h"
#include "server/store/postgres/PostgresTransactionEngine.h"

#include <memory>
#include <utility>

namespace matchd {

class PostgresMatchStore : public velmora::matchservice::IndexedMatchStore {
public:
    // Connects and makes the tables when they are missing.
    static kit::Expected<std::unique_ptr<PostgresMatchStore>> open(const std::string& url);

    // As PostgresTransactionEngine::transaction: nested calls join, `work` may run more than once.
    kit::Expected<void> transaction(const std::function<kit::Expected<void>()>& work) override;

    kit::Expected<std::optional<velmora::matchservice::StoredMatch>>
    match(const std::string& matchID) override;
    kit::Expected<std::vector<velmora::matchservice::StoredMatch>> allMatches() override;
    kit::Expected<std::vector<velmora::matchservice::StoredMatch>>
    matchesOfPlayer(const std::string& playerID) override;
    kit::Expected<std::vector<velmora::matchservice::StoredMatch>>
    matchesOfPlayerWithoutData(const std::string& playerID) override;
    kit::Expected<velmora::matchservice::PlayerMatchPage>
    matchesOfPlayerAfter(const std::string& playerID, std::int64_t position,
                         const velmora::matchservice::MatchPageBounds& bounds) override;
    kit::Expected<std::vector<std::string>> waitingMatchIDs(int playerGroup, const std::string& excludedPlayer,
                                                        std::size_t limit) override;
    kit::Expected<velmora::matchservice::MatchesWithTimeout>
    matchesWithTimeoutBefore(velmora::matchservice::TimeoutKind kind, double before,
                             const std::optional<velmora::matchservice::TimeoutPosition>& after,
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

    // As the transaction's only statement, one statement on its own (it needs no BEGIN or COMMIT);
    // otherwise, or when the match's seats or waiting state change with it, inside the transaction.
    // A write that does not raise the match's version is refused: the statement on its own is safe
    // only because every change of seats or waiting state comes with a new version.
    kit::Expected<bool> updateMatchWithEvents(const velmora::matchservice::StoredMatch& stored,
                                              std::int64_t expectedVersion,
                                              const std::vector<velmora::matchservice::MatchEvent>& events) override;

    kit::Expected<void> addEvent(const velmora::matchservice::MatchEvent& event) override;
    kit::Expected<bool> hasEvents(const std::string& recipientID) override;
    kit::Expected<std::vector<velmora::matchservice::MatchEvent>>
    takeEvents(const std::string& recipientID) override;
    kit::Expected<void> dropEvents(const std::string& recipientID, const std::string& matchID) override;

    // One statement on this store's connection, for a server's own tables: inside a transaction it
    // joins it (a conflict runs the whole transaction again); outside, it runs on its own.
    kit::Expected<PostgresResult> execute(const char* sql,
                                          const std::vector<PostgresParameter>& parameters = {}) {
        return run(sql, parameters);
    }

    // Fixed statements of the server's own, several at once, inside this store's transaction.
    kit::Expected<void> executeScript(const char* sql) { return runScript(sql); }

private:
    explicit PostgresMatchStore(std::unique_ptr<PostgresConnection> connection);
    kit::Expected<PostgresResult> run(const char* sql, const std::vector<PostgresParameter>& parameters = {}) {
        return engine_.run(sql, parameters);
    }
    kit::Expected<void> runLater(const char* sql, std::vector<PostgresParameter> parameters) {
        return engine_.runLater(sql, std::move(parameters));
    }
    kit::Expected<void> runScript(const char* sql) { return engine_.runScript(sql); }
    kit::Expected<void> makeTables();
    // Builds the seats and waiting index once for a database made before it.
    kit::Expected<void> makeSeatIndex();
    // Adds and indexes the pending time-out columns once for a database made before them.
    kit::Expected<void> makeTimeoutIndex();
    kit::Expected<void> fillPendingTimeouts();
    kit::Expected<void> insertMatchWithIndex(const velmora::matchservice::StoredMatch& stored) override;
    kit::Expected<bool> updateMatchWithIndex(const velmora::matchservice::StoredMatch& stored,
                                             std::int64_t expectedVersion) override;
    kit::Expected<void> deleteMatchWithIndex(const std::string& matchID) override;
    // Seats and waiting state of a match, written afresh.
    kit::Expected<void> index(const velmora::matchservice::StoredMatch& stored);
    kit::Expected<void> dropFromIndex(const std::string& matchID);
    kit::Expected<std::optional<kit::GamePlayer>> onePlayer(const char* sql, const std::string& key);

    PostgresTransactionEngine engine_;
};

} // namespace matchd
