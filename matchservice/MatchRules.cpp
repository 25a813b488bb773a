/*
 * Builds the facade from its parts, each one handed the database, the shared options or parts
 * built before it.
 */
#include "matchservice/MatchRules.h"

#include <utility>

namespace velmora::matchservice {

// Bases are built in the order they are declared, so `shared` and the parts passed on are built
// before any part that keeps a reference to them.
MatchRules::MatchRules(MatchDatabase& database, MatchRulesOptions options)
    : SharedRulesOptions{std::move(options)}
    , TurnTimeouts(database, shared)
    , MatchAccess(database, shared, static_cast<TurnTimeouts&>(*this))
    , RatingRules(database, shared)
    , TurnRules(shared, static_cast<MatchAccess&>(*this), static_cast<RatingRules&>(*this))
    , Invitations(static_cast<MatchAccess&>(*this))
    , Matchmaking(database, shared)
    , SocialRules(database) {}

} // namespace velmora::matchservice
