#pragma once

#include "kit/layers/TimingFunction.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class TransactionGroup;

/// Groups layer changes: whether they animate implicitly, for how long, with which curve, and what
/// runs once every animation added inside has stopped. Transactions nest; a setting holds until
/// the matching commit and is inherited by nested transactions. Main thread only.
class Transaction {
public:
    static constexpr double kDefaultDuration = 0.25;

    static void begin();
    /// Ends the innermost transaction. Its completion runs once every animation added while it was
    /// open has stopped, or on the next pass of the run loop when there was none.
    static void commit();

    static bool disableActions();
    static void setDisableActions(bool disable);
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    /// The curve of implicit animations; the default curve when none is set.
    static TimingFunction animationTimingFunction();
    static void setAnimationTimingFunction(std::optional<TimingFunction> f);
    static void setCompletion(std::function<void()> completion);

    /// Runs `changes` in a transaction whose implicit animations are off.
    static void withoutActions(const std::function<void()>& changes);

    /// The completion groups of the open transactions that an animation added now belongs to.
    static std::vector<std::shared_ptr<TransactionGroup>> openGroups();
};

/// A transaction for the lifetime of the object.
class TransactionScope {
public:
    TransactionScope() { Transaction::begin(); }
    ~TransactionScope() { Transaction::commit(); }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
};

} // namespace kit
