#include "server/routes/EventRoutes.h"

#include "kit/matchwire/MatchJson.h"
#include "server/http/PeerConnection.h"
#include "server/limits/AddressGroup.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <httplib.h>
#include <optional>

namespace velmora::matchd {

namespace {

kit::Expected<double> waitOf(const httplib::Request& request) {
    if (!request.has_param("wait")) return EventRoutes::kDefaultWait;
    const auto text = request.get_param_value("wait");
    double seconds = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(seconds) || seconds < 0)
        return HttpAnswers::badRequest("wait is a number of seconds");
    return std::min(seconds, EventRoutes::kLongestWait);
}

} // namespace

EventRoutes::EventRoutes(MatchDesk& desk, EventHub& hub, WaitLimits limits)
    : desk_(desk)
    , hub_(hub)
    // A cut wait sleeps on its player's signal like any other: the signal wakes it to answer.
    , waits_(limits, [this](const std::string& playerID) { hub_.signal(playerID); }) {}

kit::Expected<std::vector<matchservice::MatchEvent>> EventRoutes::waitForEvents(const std::string& playerID,
                                                                                double seconds,
                                                                                const WaitLimiter::Ticket* ticket,
                                                                                const std::function<bool()>& hungUp) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto recheck =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kRecheckInterval));
    const auto hangUpCheck =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kHangUpCheckInterval));
    while (true) {
        const auto seen = hub_.generation(playerID);
        // A look of this process that took everything, with no event added here since, still answers
        // until the recheck is due: a poll that follows the last one's answer need not look again.
        auto standsUntil = hub_.lookStandsUntil(playerID, seen, Clock::now());
        if (!standsUntil) {
            auto events = desk_.takeEvents(playerID);
            if (!events) return events;
            standsUntil = Clock::now() + recheck;
            hub_.noteLook(playerID, seen, *standsUntil);
            if (!events->empty()) return events;
        }
        if (Clock::now() >= deadline || hub_.isStopped() || (ticket && ticket->isCut()) || (hungUp && hungUp()))
            return std::vector<matchservice::MatchEvent>();
        // A client that hung up sends no signal: look at its connection now and then.
        auto until = std::min(deadline, *standsUntil);
        if (hungUp) until = std::min(until, Clock::now() + hangUpCheck);
        hub_.waitForSignal(playerID, seen, until);
    }
}

void EventRoutes::install(RouteTable& routes) {
    routes.getWithResponse(
        "/v1/events", [this](const std::string& playerID, const httplib::Request& request, httplib::Response& response) {
            auto seconds = waitOf(request);
            if (!seconds) return HttpAnswers::sendError(response, seconds.error());
            // Each wait holds a worker: a client past its share is told to come back.
            std::unique_ptr<WaitLimiter::Ticket> ticket;
            if (*seconds > 0) {
                ticket = waits_.enter(playerID, AddressGroup::of(HttpAnswers::clientAddress(request)));
                if (!ticket)
                    return HttpAnswers::sendTooManyRequests(response, kRetryAfterFullWaits,
                                                            "Too many waits at once; ask again later");
            }
            // The place of a client that hung up goes to the next one soon, not when its wait runs out.
            std::optional<PeerConnection> peer;
            if (ticket) peer.emplace(request);
            auto events = waitForEvents(playerID, *seconds, ticket.get(),
                                        [&peer] { return peer && peer->hasHungUp(); });
            if (!events) return HttpAnswers::sendError(response, events.error());
            HttpAnswers::send(response, HttpAnswers::json({{"events", kit::MatchJson::listToJson(*events)}}));
        });
}

} // namespace velmora::matchd
