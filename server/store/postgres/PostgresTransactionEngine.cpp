/*
 * Runs a store's statements on one connection, either alone or grouped into SERIALIZABLE
 * transactions that save round trips by queueing. transaction() sets phase_ to NotBegun and runs
 * the work. The first run() puts BEGIN and any queued writes ahead of its own statement and moves
 * the phase to Begun. runLater() only queues, and attempt() sends whatever is left together with
 * COMMIT. noted() records when a failure was a serialization conflict; transaction() then runs the
 * work again, up to kMaximumAttempts times. The recursive mutex keeps other threads off the
 * connection while one transaction runs, and it lets nested calls lock again.
 */
#include "server/store/postgres/PostgresTransactionEngine.h"

#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/StoreWork.h"

#include <chrono>
#include <thread>
#include <utility>

namespace matchd {

using kit::Expected;
using kit::MatchServiceErrorCode;

namespace {

constexpr const char* kBegin = "BEGIN ISOLATION LEVEL SERIALIZABLE";

void waitBeforeAttempt(int attempt) {
    // Attempt n sleeps n milliseconds, so twelve attempts wait at most 1+2+…+11 = 66 ms in all.
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
}

} // namespace

PostgresTransactionEngine::PostgresTransactionEngine(std::unique_ptr<PostgresConnection> connection)
    : connection_(std::move(connection)) {}

template <class T> Expected<T> PostgresTransactionEngine::noted(Expected<T> result) {
    // Only failures are checked; conflicted_ stays set until transaction() clears it for the next
    // attempt.
    if (!result && connection_->lastFailureWasConflict()) conflicted_ = true;
    return result;
}

kit::Error PostgresTransactionEngine::refusedAfterLastWrite() {
    return kit::matchServiceError(MatchServiceErrorCode::Storage,
                                  "A match database write after its transaction's last one");
}

Expected<void> PostgresTransactionEngine::transaction(const std::function<Expected<void>()>& work) {
    std::lock_guard lock(mutex_);
    // A nested call runs inside the outer attempt; its conflict sets conflicted_, and only the
    // outer loop retries.
    if (phase_ != Phase::Idle) return work();
    for (int attempt = 1;; ++attempt) {
        // Each attempt may start on a fresh connection, and conflicted_ is cleared so that only
        // this attempt's failures count.
        connection_->reconnectIfLost();
        conflicted_ = false;
        auto result = this->attempt(work);
        // Only a conflict is retried; any other error, or the twelfth failure, is answered as it
        // is.
        if (result || !conflicted_ || attempt == kMaximumAttempts) return result;
        waitBeforeAttempt(attempt);
    }
}

Expected<void> PostgresTransactionEngine::attempt(const std::function<Expected<void>()>& work) {
    // BEGIN goes out with the work's first statement, and writes whose answer is only success with
    // COMMIT: a turn's transaction costs three round trips rather than five.
    phase_ = Phase::NotBegun;
    queued_.clear();
    auto result = velmora::matchservice::runStoreWork(work);
    const auto finish = [&] {
        phase_ = Phase::Idle;
        queued_.clear();
    };
    // Its one statement committed the work, which wrote nothing after it; or the work sent nothing, and
    // there is no transaction to end.
    if (phase_ == Phase::EndedByLastWrite || (phase_ == Phase::NotBegun && queued_.empty())) {
        finish();
        return result;
    }
    // A statement that failed inside aborts the whole transaction even when the work carried on: its
    // COMMIT would quietly roll back, so it must not count as done.
    if (result && connection_->inFailedTransaction())
        result = kit::matchServiceError(MatchServiceErrorCode::Storage, "A match database statement failed");
    if (!result) {
        const bool begun = phase_ == Phase::Begun;
        finish();
        // ROLLBACK is needed only once BEGIN has gone out; its own failure is ignored, because the
        // work's error is the one answered.
        if (begun) (void)connection_->executeScript("ROLLBACK");
        return result;
    }
    // COMMIT goes out last, behind the writes still queued, so a failure among them comes back as
    // the commit's failure.
    queued_.push_back({"COMMIT", {}});
    auto committed = sendQueued();
    finish();
    // A failed commit may leave a transaction open on the connection; ROLLBACK returns the
    // connection to no transaction before the next caller.
    if (!committed) (void)connection_->executeScript("ROLLBACK");
    return committed;
}

Expected<PostgresResult> PostgresTransactionEngine::run(const char* sql,
                                                        const std::vector<PostgresParameter>& parameters) {
    std::lock_guard lock(mutex_);
    // Once runAsWholeTransaction's write has committed, any further statement would run outside
    // that transaction, so it is refused.
    if (phase_ == Phase::EndedByLastWrite) return refusedAfterLastWrite();
    if (phase_ != Phase::Idle) return sendWithQueued(sql, parameters);
    for (int attempt = 1;; ++attempt) {
        connection_->reconnectIfLost();
        auto result = connection_->execute(sql, parameters);
        // Outside a transaction, the connection's own conflict flag decides the retry, since there
        // is no attempt to mark.
        if (result || !connection_->lastFailureWasConflict() || attempt == kMaximumAttempts) return result;
        waitBeforeAttempt(attempt);
    }
}

Expected<void> PostgresTransactionEngine::runLater(const char* sql, std::vector<PostgresParameter> parameters) {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Idle) {
        // Outside a transaction, the write runs at once through run(), with its conflict retries,
        // and its rows are dropped; the recursive mutex lets run() lock again.
        auto done = run(sql, parameters);
        if (!done) return done.error();
        return {};
    }
    if (phase_ == Phase::EndedByLastWrite) return refusedAfterLastWrite();
    queued_.push_back({sql, std::move(parameters)});
    return {};
}

Expected<void> PostgresTransactionEngine::runScript(const char* sql) {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::EndedByLastWrite) return refusedAfterLastWrite();
    // If nothing has been sent yet inside a transaction, this sends BEGIN alone, so the script
    // joins the transaction; when idle, nothing is queued and the script runs on its own.
    if (auto sent = sendQueued(); !sent) return sent;
    return noted(connection_->executeScript(sql));
}

Expected<std::optional<PostgresResult>>
PostgresTransactionEngine::runAsWholeTransaction(const char* sql, const std::vector<PostgresParameter>& parameters,
                                                 const std::function<bool(const PostgresResult&)>& wrote) {
    std::lock_guard lock(mutex_);
    // Any earlier statement, sent or queued, would put this one inside a begun transaction, so it
    // then answers nothing and sends nothing.
    if (phase_ != Phase::NotBegun || !queued_.empty()) return std::optional<PostgresResult>();
    auto done = noted(connection_->execute(sql, parameters));
    if (!done) return done.error();
    // A statement that wrote was its own committed transaction, so attempt() sends no COMMIT; if
    // it did not write, the phase stays NotBegun and the work goes on.
    if (wrote(*done)) phase_ = Phase::EndedByLastWrite;
    return std::optional<PostgresResult>(std::move(*done));
}

Expected<PostgresResult> PostgresTransactionEngine::sendWithQueued(const char* sql,
                                                                   const std::vector<PostgresParameter>& parameters) {
    if (phase_ == Phase::NotBegun) {
        // BEGIN has to lead every queued write, so it goes in at the front the first time anything
        // is sent.
        queued_.insert(queued_.begin(), PostgresStatement{kBegin, {}});
        phase_ = Phase::Begun;
    }
    // The queue is emptied before sending, so a failed write is not sent again; its failure is
    // answered as this statement's failure.
    auto leading = std::exchange(queued_, {});
    return noted(connection_->execute(leading, sql, parameters));
}

Expected<void> PostgresTransactionEngine::sendQueued() {
    // This is reached from runScript before the work has sent anything: BEGIN goes out alone, so
    // the script that follows runs inside the transaction.
    if (phase_ == Phase::NotBegun && queued_.empty()) {
        phase_ = Phase::Begun;
        return noted(connection_->executeScript(kBegin));
    }
    if (queued_.empty()) return {};
    // The last queued statement (COMMIT, when called from attempt) is the one whose answer counts,
    // with the others sent ahead of it.
    auto last = std::move(queued_.back());
    queued_.pop_back();
    auto done = sendWithQueued(last.sql, last.parameters);
    if (!done) return done.error();
    return {};
}

} // namespace matchd
