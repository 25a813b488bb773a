// Write transactions that arrive together share one commit, so they share its flush to disk. The
// first waiting thread leads: it runs the queued works one after another on a writer, each in its own
// savepoint (a refused work undoes only itself; a work alone in its batch needs none, the transaction
// is its own), commits once, and then every caller gets its answer. One batch at a time: on
// PostgreSQL, batches running side by side gave each other up as serialization conflicts, and each
// conflict runs a whole batch again. Nothing is answered before the commit is durable, and nothing as stored when it failed; a
// leader that fails by any exception still answers its batch and hands the lead on.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/MatchServiceError.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace velmora::matchd {

// A work's answer, with anything it throws turned into a storage failure, so a shared transaction
// goes on past it.
inline kit::Expected<void> answerOfWork(const std::function<kit::Expected<void>()>& work) {
    try {
        return work();
    } catch (const std::exception& error) {
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                      std::string("Damaged match record: ") + error.what());
    } catch (...) {
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "The request failed in the store");
    }
}

template <class Store> class GroupCommit {
public:
    using Work = std::function<kit::Expected<void>(Store&)>;
    // A work's own answer, or (the outer error) a transaction that cannot go on: the batch stops and its
    // transaction ends without a commit (a store may run it again after a conflict).
    using Outcome = kit::Expected<kit::Expected<void>>;
    // All works of a batch on one writer; fails when the transaction cannot go on.
    using RunAll = std::function<kit::Expected<void>(Store&)>;
    // Runs `runAll` in one transaction of a writer it holds, and commits it unless `runAll` failed. It
    // may run `runAll` again (a conflict), which answers afresh.
    using InTransaction = std::function<kit::Expected<void>(const RunAll& runAll)>;
    // Runs one work in a savepoint of that transaction, undone when it fails or throws. `first`: the
    // first work of this run of the batch, with no savepoint of an earlier work before it.
    using InSavepoint = std::function<Outcome(Store&, const Work&, bool first)>;

    GroupCommit(InTransaction inTransaction, InSavepoint inSavepoint)
        : inTransaction_(std::move(inTransaction))
        , inSavepoint_(std::move(inSavepoint)) {}

    kit::Expected<void> run(const Work& work) {
        Entry entry;
        entry.work = &work;
        // What the caller hears unless its batch commits: also when leading it failed by an exception.
        entry.result = kit::Error{"velmora-matchd.commit", 1, "The shared commit failed"};
        std::unique_lock lock(mutex_);
        queue_.push_back(&entry);
        while (!entry.done) {
            if (leading_) {
                entry.wake.wait(lock);
                continue;
            }
            leading_ = true;
            std::deque<Entry*> batch;
            batch.swap(queue_);
            lock.unlock();
            try {
                lead(batch);
            } catch (...) {
                // Whatever was thrown, the batch is answered (with its failure) and the next one led.
            }
            lock.lock();
            leading_ = false;
            for (Entry* led : batch) {
                led->done = true;
                if (led != &entry) led->wake.notify_one();
            }
            // Whoever queued meanwhile: the first leads the next batch.
            if (!queue_.empty()) queue_.front()->wake.notify_one();
        }
        return entry.result;
    }

private:
    // Each caller sleeps on its own condition: the end of a batch wakes its callers and the next
    // leader, not every thread queued behind it.
    struct Entry {
        const Work* work = nullptr;
        kit::Expected<void> result;
        bool done = false;
        std::condition_variable wake;
    };

    void lead(const std::deque<Entry*>& batch) {
        // Answers are handed out only once the commit stands: a commit that fails takes every work of
        // the batch with it, including those whose savepoints went well.
        std::vector<kit::Expected<void>> results;
        auto committed = inTransaction_([&](Store& store) -> kit::Expected<void> {
            results.clear();
            // Alone, the work's own failure ends the transaction: its error is its answer.
            if (batch.size() == 1) {
                results.push_back(answerOfWork([&] { return (*batch.front()->work)(store); }));
                return results.back();
            }
            for (Entry* entry : batch) {
                auto outcome = inSavepoint_(store, *entry->work, results.empty());
                if (!outcome) return outcome.error();
                results.push_back(std::move(*outcome));
            }
            return {};
        });
        if (!committed || results.size() != batch.size()) {
            for (Entry* entry : batch)
                entry->result = committed ? kit::Expected<void>(kit::Error{"velmora-matchd.commit", 1,
                                                                           "The shared commit failed"})
                                          : committed;
            return;
        }
        for (std::size_t i = 0; i < batch.size(); ++i)
            batch[i]->result = std::move(results[i]);
    }

    InTransaction inTransaction_;
    InSavepoint inSavepoint_;
    std::mutex mutex_;
    std::deque<Entry*> queue_;
    bool leading_ = false;
};

} // namespace velmora::matchd
