// An asynchronous storage task whose continuation runs on the main thread.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {

/// The result of a transfer, delivered once. `complete` may be called from any thread; the
/// continuations always run on the main thread, in the order they were added, each exactly once,
/// also when added after completion.
template <class T> class CloudTask : public std::enable_shared_from_this<CloudTask<T>> {
public:
    using Result = Expected<T>;
    using Continuation = std::function<void(const Result&)>;

    static std::shared_ptr<CloudTask> make() { return std::shared_ptr<CloudTask>(new CloudTask()); }

    void continueOnMain(Continuation continuation) {
        std::lock_guard lock(mutex_);
        if (result_) {
            postToMain(std::move(continuation), *result_);
            return;
        }
        continuations_.push_back(std::move(continuation));
    }

    /// The first result wins; later ones are ignored.
    void complete(Result result) {
        std::vector<Continuation> waiting;
        {
            std::lock_guard lock(mutex_);
            if (result_) return;
            result_.emplace(std::move(result));
            waiting.swap(continuations_);
        }
        for (auto& continuation : waiting)
            postToMain(std::move(continuation), *result_);
    }

    bool isCompleted() const {
        std::lock_guard lock(mutex_);
        return result_.has_value();
    }

private:
    CloudTask() = default;

    static void postToMain(Continuation continuation, Result result) {
        dispatchMain([continuation = std::move(continuation), result = std::move(result)] {
            if (continuation) continuation(result);
        });
    }

    mutable std::mutex mutex_;
    std::optional<Result> result_;
    std::vector<Continuation> continuations_;
};

using UploadTask = CloudTask<std::monostate>;

} // namespace kit
