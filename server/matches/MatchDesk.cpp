#include "server/matches/MatchDesk.h"

namespace velmora::matchd {

MatchDesk::MatchDesk(std::unique_ptr<kit::MatchStore> store, kit::MatchRulesOptions options, EventHub& hub)
    : store_(std::move(store), hub)
    , rules_(store_, std::move(options)) {}

kit::Expected<std::vector<kit::MatchEvent>> MatchDesk::takeEvents(const std::string& playerID) {
    auto waiting = store_.hasEvents(playerID);
    if (!waiting) return waiting.error();
    std::vector<kit::MatchEvent> events;
    if (!*waiting) return events;
    auto taken = store_.transaction([&]() -> kit::Expected<void> {
        auto found = store_.takeEvents(playerID);
        if (!found) return found.error();
        events = std::move(*found);
        return {};
    });
    if (!taken) return taken.error();
    return events;
}

} // namespace velmora::matchd
