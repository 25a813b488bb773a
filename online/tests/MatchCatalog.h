// The centre's list of games as bare matches, for tests of the centre and its screens without games.
#pragma once

#include "kit/gamekit/MatchService.h"
#include "online/center/OnlineGameCatalog.h"

#include <map>
#include <memory>

namespace velmora {

/// Made with `std::make_shared`: a read answered after the catalog has gone only reaches its caller.
class MatchCatalog : public OnlineGameCatalog, public std::enable_shared_from_this<MatchCatalog> {
public:
    explicit MatchCatalog(std::shared_ptr<kit::MatchService> service)
        : service_(std::move(service)) {}

    void addGameFromMatch(const kit::TurnBasedMatch& match, Completion completion) override;
    bool hasGameForMatchID(const std::string& matchID) const override { return matches_.contains(matchID); }
    void updateGameForMatchID(const std::string& matchID, Completion completion) override;
    void removeGameForMatchID(const std::string& matchID) override;
    void keepOnlyMatchIDs(const std::set<std::string>& matchIDs) override;

    const std::map<std::string, kit::TurnBasedMatch>& matches() const { return matches_; }

private:
    std::shared_ptr<kit::MatchService> service_;
    std::map<std::string, kit::TurnBasedMatch> matches_;
};

} // namespace velmora
