/*
 * Owns the match database and the rules built on it; rules_ is constructed from *database_, so
 * database_ must be declared first.
 */
#include "server/matches/MatchDesk.h"

namespace velmora::matchd {

MatchDesk::MatchDesk(std::unique_ptr<matchservice::MatchDatabase> database,
                     matchservice::MatchRulesOptions options)
    : database_(std::move(database))
    , rules_(*database_, std::move(options)) {}

kit::Expected<std::vector<matchservice::MatchEvent>> MatchDesk::takeEvents(const std::string& playerID) {
    return database_->takeEvents(playerID);
}

} // namespace velmora::matchd
