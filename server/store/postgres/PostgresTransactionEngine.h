// Serializable transactions on one PostgreSQL connection, pipelined: BEGIN goes out with a transaction's
// first statement, writes whose answer is only success go out with the next statement or COMMIT, and a
// transaction the database gives up for a conflict runs again (a bounded number of times).
#pragma once

#include "kit/foundation/Expected.h"
#include "server/store/postgres/PostgresConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace matchd {

class PostgresTransactionEngine {
public:
    explicit PostgresTransactionEngine(std::unique_ptr<PostgresConnection> connection);

    // Nested calls join the transaction around them. Threads take turns on the one connection. `work`
    // may run more than once, so it only reads and writes through this engine and sets its results
    // afresh.
    kit::Expected<void> transaction(const std::function<kit::Expected<void>()>& work);

    // Inside a transaction the statement joins it (a conflict runs the whole transaction again);
    // outside, it runs on its own and again after a conflict.
    kit::Expected<PostgresResult> run(const char* sql, const std::vector<PostgresParameter>& parameters = {});
    // A write whose answer is only success: inside a transaction it waits to go out with the next
    // statement or COMMIT (which then answer its failure); outside, it runs now.
    kit::Expected<void> runLater(const char* sql, std::vector<PostgresParameter> parameters);
    // Fixed statements, several at once, after what waits to go out.
    kit::Expected<void> runScript(const char* sql);

    // When a transaction runs and has sent and queued nothing yet, sends `sql` alone, with no BEGIN:
    // at the database's default isolation, as a transaction of its own. When `wrote` says it wrote, it
    // is all the transaction did: nothing more may be written in it, and there is nothing to commit.
    // Otherwise the transaction goes on as if the statement had been a read outside it. Answers
    // nothing, sending nothing, when the transaction has begun or none runs.
    kit::Expected<std::optional<PostgresResult>>
    runAsWholeTransaction(const char* sql, const std::vector<PostgresParameter>& parameters,
                          const std::function<bool(const PostgresResult&)>& wrote);

    // How often a transaction given up for a conflict runs again before its error is answered.
    static constexpr int kMaximumAttempts = 12;

private:
    // Where the connection stands in the transaction this engine runs.
    enum class Phase {
        // No transaction: each statement runs on its own.
        Idle,
        // A transaction's work runs and BEGIN has not gone out: it waits for the first statement.
        NotBegun,
        // BEGIN has gone out; statements join the transaction, COMMIT or ROLLBACK ends it.
        Begun,
        // A statement sent alone (runAsWholeTransaction) wrote and so committed all the work.
        EndedByLastWrite,
    };

    // One attempt: BEGIN, the work, COMMIT or ROLLBACK.
    kit::Expected<void> attempt(const std::function<kit::Expected<void>()>& work);
    // Sends what waits to go out, then `sql`, in one round trip.
    kit::Expected<PostgresResult> sendWithQueued(const char* sql, const std::vector<PostgresParameter>& parameters);
    // Sends what waits to go out, alone.
    kit::Expected<void> sendQueued();
    // Notes a failure the database gave up for a conflict: the transaction runs again.
    template <class T> kit::Expected<T> noted(kit::Expected<T> result);
    static kit::Error refusedAfterLastWrite();

    std::unique_ptr<PostgresConnection> connection_;
    std::recursive_mutex mutex_;
    Phase phase_ = Phase::Idle;
    // Writes of the running transaction that go out with its next statement.
    std::vector<PostgresStatement> queued_;
    // A statement of the running attempt was given up for a conflict.
    bool conflicted_ = false;
};

} // namespace matchd
