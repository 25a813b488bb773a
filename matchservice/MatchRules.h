// The service's rules, the same for every backend: who may read and change a match, turn order,
// versions, the match data limit, time-outs, invitations and the scores a match's end may post.
// Pure logic over a MatchDatabase; every operation answers an error and changes nothing when refused.
// Each check that a write depends on is made inside the write's transaction, through its WriteScope.
// The one entry of the service and the server; each concern's work is done by a part of its own.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/Invitations.h"
#include "matchservice/MatchAccess.h"
#include "matchservice/MatchDatabase.h"
#include "matchservice/MatchListPage.h"
#include "matchservice/MatchRulesOptions.h"
#include "matchservice/Matchmaking.h"
#include "matchservice/RatingRules.h"
#include "matchservice/SocialRules.h"
#include "matchservice/TurnRules.h"
#include "matchservice/TurnTimeouts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::matchservice {

class MatchRules {
public:
    MatchRules(MatchDatabase& database, MatchRulesOptions options);
    // Its parts keep references to its options.
    MatchRules(const MatchRules&) = delete;
    MatchRules& operator=(const MatchRules&) = delete;

    const MatchRulesOptions& options() const { return options_; }

    kit::Expected<kit::GamePlayer> registerPlayer(const std::string& playerID, const std::string& alias);
    // The same inside a transaction of the caller's, whose other writes land with it or not at all.
    kit::Expected<kit::GamePlayer> registerPlayer(WriteScope& scope, const std::string& playerID,
                                                  const std::string& alias);
    kit::Expected<std::vector<kit::GamePlayer>> loadPlayers(const std::string& asker,
                                                            const std::vector<std::string>& playerIDs);
    // The player of that name (any case); none when nobody has it.
    kit::Expected<std::vector<kit::GamePlayer>> loadPlayerWithAlias(const std::string& asker,
                                                                    const std::string& alias);

    // The player's matches not removed by it, time-outs applied first.
    kit::Expected<std::vector<kit::TurnBasedMatch>> matchesForPlayer(const std::string& player);
    // The same a page at a time: the page after `after` (0 for the first, else an earlier page's `next`).
    kit::Expected<MatchListPage> matchesForPlayer(const std::string& player, std::int64_t after,
                                                  const MatchPageBounds& bounds);
    kit::Expected<kit::TurnBasedMatch> loadMatch(const std::string& player, const std::string& matchID);
    // Invites the named players, joins a waiting match of the same group, or opens a new one.
    kit::Expected<kit::TurnBasedMatch> findMatch(const std::string& player, const kit::MatchRequest& request);

    // Writes carry the match as the player read it (its version).
    kit::Expected<kit::TurnBasedMatch> saveCurrentTurn(const std::string& player,
                                                       const kit::TurnBasedMatch& read,
                                                       const std::vector<std::uint8_t>& data);
    kit::Expected<kit::TurnBasedMatch> endTurn(const std::string& player, const kit::TurnBasedMatch& read,
                                               const std::vector<kit::Participant>& nextParticipants,
                                               double turnTimeout, const std::vector<std::uint8_t>& data);
    // A quit is a loss, stored as Quit whichever loss it names (Quit, Lost, TimeExpired); one naming a
    // win, a draw or no outcome is refused. A quit that leaves the match data as stored needs no board;
    // one that leaves a single player in play lifts that player's turn time-out (the winner's to end).
    kit::Expected<kit::TurnBasedMatch>
    participantQuitInTurn(const std::string& player, const kit::TurnBasedMatch& read,
                          kit::MatchOutcome outcome, const std::vector<kit::Participant>& nextParticipants,
                          double turnTimeout, const std::vector<std::uint8_t>& data);
    kit::Expected<kit::TurnBasedMatch> participantQuitOutOfTurn(const std::string& player,
                                                                const kit::TurnBasedMatch& read,
                                                                kit::MatchOutcome outcome);
    // The participants' outcomes are taken from `read`; outcomes already stored cannot change. With a
    // referee, a win needs the record (or an opponent already out); the ender may always concede. A
    // match that a participant never accepted ends without scores.
    kit::Expected<kit::TurnBasedMatch> endMatchInTurn(const std::string& player,
                                                      const kit::TurnBasedMatch& read,
                                                      const std::vector<std::uint8_t>& data,
                                                      const std::vector<kit::LeaderboardScore>& scores);
    kit::Expected<kit::TurnBasedMatch> acceptInvite(const std::string& player,
                                                    const kit::TurnBasedMatch& read);
    kit::Expected<kit::TurnBasedMatch> declineInvite(const std::string& player,
                                                     const kit::TurnBasedMatch& read);
    // Takes the match off the player's list; only once it is over for that player. Touches nobody
    // else's view of the match, so it needs no version.
    kit::Expected<void> remove(const std::string& player, const std::string& matchID);

    // Applies every due time-out; answers how many matches changed.
    kit::Expected<std::size_t> sweepTimeouts();

    kit::Expected<std::vector<kit::LeaderboardScore>> loadScores(const std::string& asker,
                                                                 const kit::LeaderboardQuery& query);

    kit::Expected<void> sendFriendRequest(const std::string& sender,
                                          const std::vector<std::string>& recipients,
                                          const std::string& message);
    kit::Expected<std::vector<kit::FriendRequest>> friendRequests(const std::string& recipient);
    // Both players hear of the new friendship through each match they share (a turn event).
    kit::Expected<void> acceptFriendRequest(const std::string& recipient, const std::string& senderID);

    static constexpr std::size_t kMaximumAliasBytes = 40;
    static constexpr std::size_t kMaximumMessageBytes = 500;
    // Waiting matches a search tries to join before it opens its own.
    static constexpr std::size_t kWaitingMatchesTried = 16;

private:
    MatchRulesOptions options_;
    TurnTimeouts timeouts_;
    MatchAccess access_;
    RatingRules ratings_;
    TurnRules turns_;
    Invitations invitations_;
    Matchmaking matchmaking_;
    SocialRules social_;
};

} // namespace velmora::matchservice
