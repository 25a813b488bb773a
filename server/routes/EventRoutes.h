// The long poll of a player's events: answers at once with what is waiting (taken out), else
// waits until an event for the player is added or the wait runs out.
#pragma once

#include "server/limits/WaitLimiter.h"
#include "server/matches/MatchDesk.h"
#include "server/routes/RouteTable.h"
#include "server/store/EventHub.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora::matchd {

class EventRoutes {
public:
    static constexpr double kDefaultWait = 25;
    static constexpr double kLongestWait = 30;
    // Another server process on the same database signals nobody here: look again this often. A poll
    // that begins within this time of the last look, with no signal since, waits before it looks.
    static constexpr double kRecheckInterval = 2;

    // A client that hung up is noticed within this time, and its wait's place freed.
    static constexpr double kHangUpCheckInterval = 1;

    // Seconds a client turned away from waiting is told to wait before it asks again.
    static constexpr double kRetryAfterFullWaits = 2;

    EventRoutes(MatchDesk& desk, EventHub& hub, WaitLimits limits);
    void install(RouteTable& routes);

    // Answers early, as a wait that ran out, once its ticket is cut or `hungUp` tells that nobody
    // waits for the answer any more.
    kit::Expected<std::vector<matchservice::MatchEvent>> waitForEvents(const std::string& playerID, double seconds,
                                                                       const WaitLimiter::Ticket* ticket,
                                                                       const std::function<bool()>& hungUp = {});

private:
    MatchDesk& desk_;
    EventHub& hub_;
    WaitLimiter waits_;
};

} // namespace velmora::matchd
