// Players and friends: registering a name, looking players up (friends marked), friend requests and
// the friendships they make.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchDatabase.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::matchservice {

class SocialRules {
public:
    explicit SocialRules(MatchDatabase& database)
        : database_(database) {}

    kit::Expected<kit::GamePlayer> registerPlayer(const std::string& playerID, const std::string& alias);
    // The same inside a transaction of the caller's, whose other writes land with it or not at all.
    kit::Expected<kit::GamePlayer> registerPlayer(WriteScope& scope, const std::string& playerID,
                                                  const std::string& alias);
    kit::Expected<std::vector<kit::GamePlayer>> loadPlayers(const std::string& asker,
                                                            const std::vector<std::string>& playerIDs);
    // The player of that name (any case); none when nobody has it.
    kit::Expected<std::vector<kit::GamePlayer>> loadPlayerWithAlias(const std::string& asker,
                                                                    const std::string& alias);

    kit::Expected<void> sendFriendRequest(const std::string& sender,
                                          const std::vector<std::string>& recipients,
                                          const std::string& message);
    kit::Expected<std::vector<kit::FriendRequest>> friendRequests(const std::string& recipient);
    // Both players hear of the new friendship through each match they share (a turn event).
    kit::Expected<void> acceptFriendRequest(const std::string& recipient, const std::string& senderID);

    static constexpr std::size_t kMaximumAliasBytes = 40;
    static constexpr std::size_t kMaximumMessageBytes = 500;

private:
    kit::Expected<std::vector<kit::GamePlayer>> playersFor(MatchStore& store, const std::string& asker,
                                                           const std::vector<std::string>& playerIDs) const;
    // Tells both new friends of each match they share (inside the caller's transaction).
    kit::Expected<void> addFriendshipEvents(WriteScope& scope, const std::string& a, const std::string& b);

    MatchDatabase& database_;
};

} // namespace velmora::matchservice
