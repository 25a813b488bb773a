// Write transactions that arrive together share one commit, so they share its flush to disk. The
// first waiting thread leads: it runs the queued works one after another on the writer, each in its
// own savepoint (a refused work undoes only itself), commits once, and then every caller gets its
// answer. Nothing is answered before the commit is durable, and nothing as stored when it failed; a
// leader that fails by any exception still answers its batch and hands the lead on.
#pragma once

#include "kit/foundation/Expected.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace velmora::matchd {

class GroupCommit {
public:
    using Work = std::function<kit::Expected<void>()>;
    // Runs `runAll` in one transaction of the writer and commits it.
    using InTransaction = std::function<kit::Expected<void>(const std::function<void()>& runAll)>;
    // Runs one work in a savepoint of that transaction, undone when it fails or throws.
    using InSavepoint = std::function<kit::Expected<void>(const Work&)>;

    GroupCommit(InTransaction inTransaction, InSavepoint inSavepoint);

    kit::Expected<void> run(const Work& work);

private:
    // Each caller sleeps on its own condition: the end of a batch wakes its callers and the next
    // leader, not every thread queued behind it.
    struct Entry {
        const Work* work = nullptr;
        kit::Expected<void> result;
        bool done = false;
        std::condition_variable wake;
    };
    void lead(const std::deque<Entry*>& batch);

    InTransaction inTransaction_;
    InSavepoint inSavepoint_;
    std::mutex mutex_;
    std::deque<Entry*> queue_;
    bool leading_ = false;
};

} // namespace velmora::matchd
