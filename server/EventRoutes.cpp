/*
 * Serves GET /v1/events as a long poll. The caller's pending events are taken from the desk at
 * once. If there are none, the handler sleeps on the event hub until a signal for that player, a
 * periodic recheck, the deadline or a stop, then looks again. The wait comes from the query and is
 * capped.
 */
#include "server/EventRoutes.h"

#include "kit/gamekit/remote/MatchJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <httplib.h>

namespace velmora::matchd {

namespace {

kit::Expected<double> waitOf(const httplib::Request& request) {
    if (!request.has_param("wait")) return EventRoutes::kDefaultWait;
    const auto text = request.get_param_value("wait");
    double seconds = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole parameter must be a number: "1.5" is taken, while "1.5s", "-1", "inf" and an empty
    // value are refused. A larger value is cut to kLongestWait.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(seconds) || seconds < 0)
        return HttpAnswers::badRequest("wait is a number of seconds");
    return std::min(seconds, EventRoutes::kLongestWait);
}

} // namespace

EventRoutes::EventRoutes(MatchDesk& desk, EventHub& hub)
    : desk_(desk)
    , hub_(hub) {}

kit::Expected<std::vector<kit::MatchEvent>> EventRoutes::waitForEvents(const std::string& playerID,
                                                                       double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto recheck =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kRecheckInterval));
    while (true) {
        // The generation is read before the events are taken. A signal landing between the two
        // moves the counter, so waitForSignal returns at once instead of missing it.
        const auto seen = hub_.generation(playerID);
        auto events = desk_.takeEvents(playerID);
        // The loop answers on a store error, on any events, at the deadline or on stop. With
        // wait=0 the deadline has already passed, so it answers after one look.
        if (!events || !events->empty() || Clock::now() >= deadline || hub_.isStopped()) return events;
        // The recheck bound makes the loop look again even when no signal arrives.
        hub_.waitForSignal(playerID, seen, std::min(deadline, Clock::now() + recheck));
    }
}

void EventRoutes::install(RouteTable& routes) {
    routes.get("/v1/events",
               [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                   auto seconds = waitOf(request);
                   if (!seconds) return seconds.error();
                   auto events = waitForEvents(playerID, *seconds);
                   if (!events) return events.error();
                   return HttpAnswers::json({{"events", kit::MatchJson::listToJson(*events)}});
               });
}

} // namespace velmora::matchd
