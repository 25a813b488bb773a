// Leaderboard scores and the question that loads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct LeaderboardScore {
    std::string leaderboardID;
    std::string playerID;
    std::int64_t value = 0;
    // 1 for the best score of the answer the score came in.
    std::size_t rank = 0;

    bool operator==(const LeaderboardScore&) const = default;
};

enum class LeaderboardPlayerScope : int { Global = 0, FriendsOnly = 1 };
enum class LeaderboardTimeScope : int { Today = 0, Week = 1, AllTime = 2 };

struct LeaderboardQuery {
    std::string leaderboardID;
    // When given, only these players' scores (the scopes then do not narrow further).
    std::vector<std::string> playerIDs;
    LeaderboardPlayerScope playerScope = LeaderboardPlayerScope::Global;
    LeaderboardTimeScope timeScope = LeaderboardTimeScope::AllTime;
};

} // namespace kit
