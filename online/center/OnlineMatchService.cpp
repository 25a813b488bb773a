#include "online/center/OnlineMatchService.h"

#include "core/rating/ELOEngine.h"
#include "core/services/Services.h"
#include "kit/foundation/DeploymentSettings.h"
#include "kit/gamekit/MatchServiceFactory.h"

namespace velmora::OnlineMatchService {

std::shared_ptr<kit::MatchService> shared() {
    return Services::shared<kit::MatchService>([] {
        kit::MatchRulesOptions rules;
        rules.eloLeaderboardID = kit::DeploymentSettings::shared().string("eloLeaderboardId", "velmora.elo");
        rules.defaultRating = ELOEngine::defaultRating();
        rules.rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
        return kit::MatchServiceFactory::makeFromEnvironment(rules);
    });
}

} // namespace velmora::OnlineMatchService
