#include "server/matches/MatchDesk.h"

namespace velmora::matchd {

MatchDesk::MatchDesk(std::unique_ptr<matchservice::MatchDatabase> database,
                     matchservice::MatchRulesOptions options)
    : database_(std::move(database))
    , rules_(*database_, std::move(options)) {}

kit::Expected<std::vector<matchservice::MatchEvent>> MatchDesk::takeEvents(const std::string& playerID) {
    auto waiting =
        database_->reading([&](matchservice::MatchStore& store) { return store.hasEvents(playerID); });
    if (!waiting) return waiting.error();
    std::vector<matchservice::MatchEvent> events;
    if (!*waiting) return events;
    auto taken = database_->write([&](matchservice::WriteScope& scope) -> kit::Expected<void> {
        auto found = scope.store().takeEvents(playerID);
        if (!found) return found.error();
        events = std::move(*found);
        return {};
    });
    if (!taken) return taken.error();
    return events;
}

} // namespace velmora::matchd
