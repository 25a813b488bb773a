// Players and friends: registering a name, looking players up (friends marked), friend requests and
// the friendships they make.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchDatabase.h"

#include <string>
#include <vector>

namespace kit {

class SocialRules {
public:
    explicit SocialRules(MatchDatabase& database)
        : database_(database) {}

    Expected<GamePlayer> registerPlayer(const std::string& playerID, const std::string& alias);
    Expected<GamePlayer> registerPlayer(WriteScope& scope, const std::string& playerID, const std::string& alias);
    Expected<std::vector<GamePlayer>> loadPlayers(const std::string& asker,
                                                  const std::vector<std::string>& playerIDs);
    Expected<std::vector<GamePlayer>> loadPlayerWithAlias(const std::string& asker, const std::string& alias);

    Expected<void> sendFriendRequest(const std::string& sender, const std::vector<std::string>& recipients,
                                     const std::string& message);
    Expected<std::vector<FriendRequest>> friendRequests(const std::string& recipient);
    Expected<void> acceptFriendRequest(const std::string& recipient, const std::string& senderID);

private:
    Expected<std::vector<GamePlayer>> playersFor(MatchStore& store, const std::string& asker,
                                                 const std::vector<std::string>& playerIDs) const;
    // Tells both new friends of each match they share (inside the caller's transaction).
    Expected<void> addFriendshipEvents(WriteScope& scope, const std::string& a, const std::string& b);

    MatchDatabase& database_;
};

} // namespace kit
