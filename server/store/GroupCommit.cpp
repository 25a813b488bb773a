#include "server/store/GroupCommit.h"

#include <vector>

namespace velmora::matchd {

GroupCommit::GroupCommit(InTransaction inTransaction, InSavepoint inSavepoint)
    : inTransaction_(std::move(inTransaction))
    , inSavepoint_(std::move(inSavepoint)) {}

kit::Expected<void> GroupCommit::run(const Work& work) {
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

void GroupCommit::lead(const std::deque<Entry*>& batch) {
    // Answers are handed out only once the commit stands: a commit that fails takes every work of the
    // batch with it, including those whose savepoints went well.
    std::vector<kit::Expected<void>> results;
    results.reserve(batch.size());
    auto committed = inTransaction_([&] {
        for (Entry* entry : batch)
            results.push_back(inSavepoint_(*entry->work));
    });
    if (!committed) {
        for (Entry* entry : batch)
            entry->result = committed.error();
        return;
    }
    for (std::size_t i = 0; i < batch.size() && i < results.size(); ++i)
        batch[i]->result = std::move(results[i]);
}

} // namespace velmora::matchd
