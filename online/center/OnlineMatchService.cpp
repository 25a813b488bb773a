#include "online/center/OnlineMatchService.h"

#include "core/rating/ELOEngine.h"
#include "core/services/Services.h"
#include "kit/foundation/DeploymentSettings.h"
#include "online/center/MatchServiceFactory.h"

#include <cstdlib>

namespace velmora::OnlineMatchService {

std::shared_ptr<kit::MatchService> sharedInstance() {
    return Services::shared<kit::MatchService>([] {
        matchservice::MatchRulesOptions rules;
        rules.eloLeaderboardID = kit::DeploymentSettings::sharedInstance().string("eloLeaderboardId", "velmora.elo");
        rules.defaultRating = ELOEngine::defaultRating();
        rules.rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
        // The embedded service's counterpart of velmora-matchd's --match-data-limit.
        const auto limit = kit::DeploymentSettings::sharedInstance().string("matchDataLimit");
        if (!limit.empty()) rules.matchDataMaximumSize = std::strtoull(limit.c_str(), nullptr, 10);
        if (rules.matchDataMaximumSize == 0)
            rules.matchDataMaximumSize = matchservice::MatchRulesOptions().matchDataMaximumSize;
        return MatchServiceFactory::makeFromEnvironment(rules);
    });
}

} // namespace velmora::OnlineMatchService
