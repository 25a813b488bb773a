// The routes of matches: list, read, find, the turn's writes, accept, decline and remove. Each
// decodes its body, hands it to the match rules and encodes what they answer.
#pragma once

#include "matchservice/MatchStore.h"
#include "matchservice/PlayerPhotos.h"
#include "server/matches/MatchDesk.h"
#include "server/routes/RouteTable.h"

namespace velmora::matchd {

class MatchRoutes {
public:
    // A player's match list is answered a page at a time, each within `listPage`.
    MatchRoutes(MatchDesk& desk, matchservice::PlayerPhotos& photos, matchservice::MatchPageBounds listPage);
    void install(RouteTable& routes);

private:
    // A write that carries the match as read: `change` gets the body and the decoded match.
    using Write = std::function<kit::Expected<kit::TurnBasedMatch>(
        matchservice::MatchRules&, const std::string& playerID, const kit::Value& body,
        const kit::TurnBasedMatch& read)>;
    void installWrite(RouteTable& routes, const std::string& action, Write write);

    MatchDesk& desk_;
    matchservice::PlayerPhotos& photos_;
    matchservice::MatchPageBounds listPage_;
};

} // namespace velmora::matchd
