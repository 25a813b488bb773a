// The match rules over the server's store, one call at a time: the store keeps one transaction at
// a time, and the HTTP handlers run on many threads.
#pragma once

#include "kit/gamekit/MatchRules.h"
#include "server/EventHub.h"
#include "server/SignallingMatchStore.h"

#include <memory>
#include <mutex>

namespace velmora::matchd {

class MatchDesk {
public:
    MatchDesk(std::unique_ptr<kit::MatchStore> store, kit::MatchRulesOptions options, EventHub& hub);

    // Runs `work` with the rules while no other call runs; answers what it answers.
    template <class Work> auto run(Work&& work) {
        std::lock_guard lock(mutex_);
        return work(rules_);
    }
    // The same inside one transaction of the store: the rules' writes and those of tables on the
    // store's connection (accounts) all land or none do. On a conflict `work` may run again.
    template <class Work> kit::Expected<void> runInTransaction(Work&& work) {
        std::lock_guard lock(mutex_);
        return store_.transaction([&]() -> kit::Expected<void> { return work(rules_); });
    }

    kit::Expected<std::vector<kit::MatchEvent>> takeEvents(const std::string& playerID);

private:
    SignallingMatchStore store_;
    kit::MatchRules rules_;
    std::mutex mutex_;
};

} // namespace velmora::matchd
