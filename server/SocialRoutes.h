// The routes about other players: look players up, the leaderboard, friend requests.
#pragma once

#include "server/MatchDesk.h"
#include "server/RouteTable.h"

namespace velmora::matchd {

class SocialRoutes {
public:
    static constexpr std::size_t kMaximumPlayersPerLookUp = 100;

    explicit SocialRoutes(MatchDesk& desk);
    void install(RouteTable& routes);

private:
    kit::Expected<Reply> players(const std::string& playerID, const httplib::Request& request);

    MatchDesk& desk_;
};

} // namespace velmora::matchd
