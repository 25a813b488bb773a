// Where the online centre keeps the player's online games, one per match.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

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
};

} // namespace velmora
