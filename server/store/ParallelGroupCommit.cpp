/*
 * Lets up to `lanes_` threads lead shared commits at once. `run` queues an entry, and a caller
 * whose entry is not yet taken becomes a leader when fewer than `lanes_` leaders are running; that
 * leader swaps out the whole queue as its batch. `lead` commits the batch, or runs a lone entry by
 * itself, and fills each result. `run` then marks the batch done under the mutex, wakes the
 * batch's other callers, and wakes the first newly queued entry so it can lead on the freed lane.
 */
#include "server/store/ParallelGroupCommit.h"

#include "kit/gamekit/MatchServiceError.h"

#include <algorithm>

namespace velmora::matchd {

// A lane count below 1 becomes 1, so `lanes = 0` still lets one leader run instead of leaving
// every caller waiting.
ParallelGroupCommit::ParallelGroupCommit(std::size_t lanes, GroupCommit::InTransaction inTransaction,
                                         GroupCommit::InSavepoint inSavepoint, Alone alone)
    : lanes_(std::max<std::size_t>(lanes, 1))
    , inTransaction_(std::move(inTransaction))
    , inSavepoint_(std::move(inSavepoint))
    , alone_(std::move(alone)) {}

kit::Expected<void> ParallelGroupCommit::run(const Work& work) {
    Entry entry;
    entry.work = &work;
    std::unique_lock lock(mutex_);
    queue_.push_back(&entry);
    while (!entry.done) {
        if (entry.taken || leading_ >= lanes_) {
            entry.wake.wait(lock);
            continue;
        }
        ++leading_;
        std::deque<Entry*> batch;
        batch.swap(queue_);
        // Marking the entries taken keeps a batch member that wakes early from leading again while
        // its leader is still running its work.
        for (Entry* queued : batch)
            queued->taken = true;
        lock.unlock();
        lead(batch);
        lock.lock();
        --leading_;
        for (Entry* led : batch) {
            led->done = true;
            if (led != &entry) led->wake.notify_one();
        }
        // Whoever queued meanwhile: the first leads on the lane just freed.
        if (!queue_.empty()) queue_.front()->wake.notify_one();
    }
    return entry.result;
}

void ParallelGroupCommit::lead(const std::deque<Entry*>& batch) noexcept {
    kit::Expected<void> committed;
    try {
        if (batch.size() == 1) {
            batch.front()->result = alone_(*batch.front()->work);
            return;
        }
        committed = inTransaction_([&] {
            for (Entry* entry : batch)
                entry->result = inSavepoint_(*entry->work);
        });
    } catch (const std::exception& error) {
        committed = kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                           std::string("The shared commit failed: ") + error.what());
    } catch (...) {
        committed = kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "The shared commit failed");
    }
    // A commit that failed took every work of the batch with it.
    if (!committed)
        for (Entry* entry : batch)
            entry->result = committed.error();
}

} // namespace velmora::matchd
