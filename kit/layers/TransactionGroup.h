#pragma once

#include <functional>

namespace kit {

/// The animations of one transaction with a completion: counts those still running and runs the
/// completion once the transaction is committed and none is left.
class TransactionGroup {
public:
    explicit TransactionGroup(std::function<void()> completion)
        : completion_(std::move(completion)) {}

    void animationAdded() { ++running_; }
    void animationStopped();
    /// The transaction ended; with nothing running, the completion follows on the next pass.
    void committed();

private:
    void finish();

    std::function<void()> completion_;
    int running_ = 0;
    bool committed_ = false;
    bool done_ = false;
};

} // namespace kit
