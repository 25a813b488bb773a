// The match rules over the server's database, called from the HTTP handlers' threads at once: the
// database lends each transaction and each read a connection of its own (MatchStorePool).
#pragma once

#include "matchservice/MatchDatabase.h"
#include "matchservice/MatchRules.h"

#include <memory>

namespace velmora::matchd {

class MatchDesk {
public:
    MatchDesk(std::unique_ptr<matchservice::MatchDatabase> database, matchservice::MatchRulesOptions options);

    // Runs `work` with the rules; answers what it answers.
    template <class Work> auto run(Work&& work) { return work(rules_); }
    // Runs `work(rules, scope)` inside one transaction: the rules' writes and those of tables on the
    // same connection (accounts) made through `scope` all land or none do. On a conflict `work` may
    // run again.
    template <class Work> kit::Expected<void> runInTransaction(Work&& work) {
        return database_->write(
            [&](matchservice::WriteScope& scope) -> kit::Expected<void> { return work(rules_, scope); });
    }

    // Takes the player's waiting events, each once.
    kit::Expected<std::vector<matchservice::MatchEvent>> takeEvents(const std::string& playerID);

private:
    std::unique_ptr<matchservice::MatchDatabase> database_;
    matchservice::MatchRules rules_;
};

} // namespace velmora::matchd
