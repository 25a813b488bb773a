/*
 * Runs a transaction's completion once the transaction is committed and no counted animation is
 * still running. If nothing is running at commit, the completion is posted to the run loop.
 * Otherwise the last animationStopped calls it directly.
 */
#include "kit/layers/TransactionGroup.h"

#include "kit/foundation/RunLoop.h"

#include <memory>

namespace kit {

void TransactionGroup::animationStopped() {
    if (running_ > 0) --running_;
    if (committed_ && running_ == 0) finish();
}

void TransactionGroup::committed() {
    committed_ = true;
    if (running_ == 0) {
        auto completion = std::move(completion_);
        done_ = true;
        if (completion) dispatchMain(std::move(completion));
    }
}

void TransactionGroup::finish() {
    // done_ keeps the completion to a single run.
    if (done_) return;
    done_ = true;
    auto completion = std::move(completion_);
    if (completion) completion();
}

} // namespace kit
