#include "server/store/GroupCommit.h"

namespace velmora::matchd {

GroupCommit::GroupCommit(InTransaction inTransaction, InSavepoint inSavepoint)
    : inTransaction_(std::move(inTransaction))
    , inSavepoint_(std::move(inSavepoint)) {}

kit::Expected<void> GroupCommit::run(const Work& work) {
    Entry entry;
    entry.work = &work;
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
        lead(batch);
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

void GroupCommit::lead(std::deque<Entry*> batch) {
    auto committed = inTransaction_([&] {
        for (Entry* entry : batch)
            entry->result = inSavepoint_(*entry->work);
    });
    // A commit that failed took every work of the batch with it.
    if (!committed)
        for (Entry* entry : batch)
            entry->result = committed.error();
}

} // namespace velmora::matchd
