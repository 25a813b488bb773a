// The match rules over the server's store, called from the HTTP handlers' threads at once: the
// store lends each transaction and each read a connection of its own (MatchStorePool).
#pragma once

#include "matchservice/MatchRules.h"
#include "server/store/EventHub.h"
#include "server/store/SignallingMatchStore.h"

#include <memory>

namespace velmora::matchd {

class MatchDesk {
public:
    MatchDesk(std::unique_ptr<kit::MatchStore> store, kit::MatchRulesOptions options, EventHub& hub);

    // Runs `work` with the rules; answers what it answers.
    template <class Work> auto run(Work&& work) { return work(rules_); }
    // The same inside one transaction of the store: the rules' writes and those of tables on the
    // store's connection (accounts) all land or none do. On a conflict `work` may run again.
    template <class Work> kit::Expected<void> runInTransaction(Work&& work) {
        return store_.transaction([&]() -> kit::Expected<void> { return work(rules_); });
    }

    // Writes only when there are events to take.
    kit::Expected<std::vector<kit::MatchEvent>> takeEvents(const std::string& playerID);

private:
    SignallingMatchStore store_;
    kit::MatchRules rules_;
};

} // namespace velmora::matchd
