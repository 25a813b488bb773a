// The rating leaderboard: the scores a match's end may post (only those that follow from its
// outcomes, once) and the scores a player may read.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchDatabase.h"
#include "matchservice/MatchRulesOptions.h"

#include <string>
#include <vector>

namespace velmora::matchservice {

class RatingRules {
public:
    RatingRules(MatchDatabase& database, const MatchRulesOptions& options)
        : database_(database)
        , options_(options) {}

    // Inside the ending write's transaction; answers whether scores were posted.
    kit::Expected<bool> checkAndPostScores(ScoreTable& table, const StoredMatch& stored,
                                           const std::vector<kit::LeaderboardScore>& scores);
    kit::Expected<std::vector<kit::LeaderboardScore>> loadScores(const std::string& asker,
                                                                 const kit::LeaderboardQuery& query);

private:
    MatchDatabase& database_;
    const MatchRulesOptions& options_;
};

} // namespace velmora::matchservice
