// Write transactions that arrive together share a commit, on up to `lanes` connections at once: a
// database that takes several writers (PostgreSQL) keeps them all busy, and once every lane is taken
// the writes that queue behind share the next commit. A waiting thread whose work is still queued
// leads when a lane is free: it takes the whole queue, runs each work in its own savepoint (a refused
// work undoes only itself), commits once, and then every caller of the batch gets its answer; a
// batch of one runs in a transaction of its own, without the savepoint's round trips. Nothing is
// answered before the commit is durable.
#pragma once

#include "server/store/GroupCommit.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace velmora::matchd {

class ParallelGroupCommit {
public:
    using Work = GroupCommit::Work;

    // Runs one work in a transaction of its own on a free writer.
    using Alone = std::function<kit::Expected<void>(const Work&)>;

    ParallelGroupCommit(std::size_t lanes, GroupCommit::InTransaction inTransaction,
                        GroupCommit::InSavepoint inSavepoint, Alone alone);

    kit::Expected<void> run(const Work& work);

private:
    struct Entry {
        const Work* work = nullptr;
        kit::Expected<void> result;
        // In a leader's batch: only its leader answers it.
        bool taken = false;
        bool done = false;
        std::condition_variable wake;
    };
    // Never throws: a batch that failed outside its works answers each of them with the failure.
    void lead(const std::deque<Entry*>& batch) noexcept;

    std::size_t lanes_;
    GroupCommit::InTransaction inTransaction_;
    GroupCommit::InSavepoint inSavepoint_;
    Alone alone_;
    std::mutex mutex_;
    std::deque<Entry*> queue_;
    std::size_t leading_ = 0;
};

} // namespace velmora::matchd
