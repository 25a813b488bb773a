// A player of the match service as another player sees it.
#pragma once

#include <string>

namespace kit {

struct GamePlayer {
    std::string playerID;
    // The name chosen at sign-in, unique on the service.
    std::string alias;
    std::string displayName;
    // A friend of the player who asked.
    bool isFriend = false;
    // Empty when the player has no photo; changes whenever the photo changes.
    std::string photoVersion = {};

    bool operator==(const GamePlayer&) const = default;
};

} // namespace kit
