// What a new match asks for: two players, either a named opponent or anyone of the same group.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct MatchRequest {
    int minPlayers = 2;
    int maxPlayers = 2;
    // Automatic matching only pairs players of one group (0: any).
    int playerGroup = 0;
    // Empty: find an opponent automatically.
    std::vector<std::string> playersToInvite;
};

struct FriendRequest {
    std::string senderID;
    std::string senderAlias;
    std::string recipientID;
    std::string message;
};

} // namespace kit
