// The routes about other players: look players up, the leaderboard, friend requests.
#pragma once

#include "matchservice/PlayerPhotos.h"
#include "server/matches/MatchDesk.h"
#include "server/routes/RouteTable.h"

namespace velmora::matchd {

class SocialRoutes {
public:
    static constexpr std::size_t kMaximumPlayersPerLookUp = 100;

    // Players are answered with their photo versions from `photos`.
    SocialRoutes(MatchDesk& desk, matchservice::PlayerPhotos& photos);
    void install(RouteTable& routes);

private:
    kit::Expected<Reply> players(const std::string& playerID, const httplib::Request& request);
    kit::Expected<Reply> playersReply(kit::Expected<std::vector<kit::GamePlayer>> players);

    MatchDesk& desk_;
    matchservice::PlayerPhotos& photos_;
};

} // namespace velmora::matchd
