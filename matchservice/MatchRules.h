// The service's rules, the same for every backend: who may read and change a match, turn order,
// versions, the match data limit, time-outs, invitations and the scores a match's end may post.
// Pure logic over a MatchDatabase; every operation answers an error and changes nothing when refused.
// Each check that a write depends on is made inside the write's transaction, through its WriteScope.
// The one entry of the service and the server: each concern's rules are a part of their own, and the
// facade names which of them it offers; their signatures and what they promise are the parts' own.
#pragma once

#include "matchservice/Invitations.h"
#include "matchservice/MatchAccess.h"
#include "matchservice/MatchDatabase.h"
#include "matchservice/MatchRulesOptions.h"
#include "matchservice/Matchmaking.h"
#include "matchservice/RatingRules.h"
#include "matchservice/SocialRules.h"
#include "matchservice/TurnRules.h"
#include "matchservice/TurnTimeouts.h"

namespace velmora::matchservice {

// The options, held ahead of the parts that keep references to them.
struct SharedRulesOptions {
    MatchRulesOptions shared;
};

class MatchRules : private SharedRulesOptions,
                   private TurnTimeouts,
                   private MatchAccess,
                   private RatingRules,
                   private TurnRules,
                   private Invitations,
                   private Matchmaking,
                   private SocialRules {
public:
    MatchRules(MatchDatabase& database, MatchRulesOptions options);
    MatchRules(const MatchRules&) = delete;
    MatchRules& operator=(const MatchRules&) = delete;

    const MatchRulesOptions& options() const { return shared; }

    using SocialRules::loadPlayers;
    using SocialRules::loadPlayerWithAlias;
    using SocialRules::registerPlayer;

    using MatchAccess::loadMatch;
    using MatchAccess::matchesForPlayer;
    using MatchAccess::remove;
    using Matchmaking::findMatch;

    using TurnRules::endMatchInTurn;
    using TurnRules::endTurn;
    using TurnRules::participantQuitInTurn;
    using TurnRules::participantQuitOutOfTurn;
    using TurnRules::saveCurrentTurn;

    using Invitations::acceptInvite;
    using Invitations::declineInvite;

    using TurnTimeouts::sweepTimeouts;

    using RatingRules::loadScores;

    using SocialRules::acceptFriendRequest;
    using SocialRules::friendRequests;
    using SocialRules::sendFriendRequest;
};

} // namespace velmora::matchservice
