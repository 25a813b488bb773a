// Where the online centre keeps the player's online games, one per match.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora {

class OnlineGameCatalog {
public:
    using Completion = std::function<void(std::optional<kit::TurnBasedMatch>, std::optional<kit::Error>)>;

    virtual ~OnlineGameCatalog() = default;
    // Makes or finds the match's online game and brings it up to date; answers the match it holds.
    virtual void addGameFromMatch(const kit::TurnBasedMatch& match, Completion completion) = 0;
    virtual bool hasGameForMatchID(const std::string& matchID) const = 0;
    // Reads the match back into its game.
    virtual void updateGameForMatchID(const std::string& matchID, Completion completion) = 0;
    // Takes the game out of the list and posts the store's change.
    virtual void removeGameForMatchID(const std::string& matchID) = 0;
    // Takes out every game whose match is not listed; posts the store's change when any went.
    virtual void keepOnlyMatchIDs(const std::set<std::string>& matchIDs) = 0;

    // What the list shows, to keep it for a start while the service cannot be reached: each match as
    // its game holds it, and the players read for them.
    virtual std::vector<kit::TurnBasedMatch> matchesShown() const { return {}; }
    virtual std::vector<kit::GamePlayer> playersShown() const { return {}; }
    // Lists a match as it was last seen while the service cannot be reached: its board and any kept
    // turn show, its players under the names they had. A match already listed is left as it is.
    virtual void addLastSeenGame(const kit::TurnBasedMatch&, const std::vector<kit::GamePlayer>&) {}
};

} // namespace velmora
