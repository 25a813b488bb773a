#include "matchservice/MatchRules.h"

namespace velmora::matchservice {

MatchRules::MatchRules(MatchDatabase& database, MatchRulesOptions options)
    : options_(std::move(options))
    , timeouts_(database, options_)
    , access_(database, options_, timeouts_)
    , ratings_(database, options_)
    , turns_(options_, access_, ratings_)
    , invitations_(access_)
    , matchmaking_(database, options_)
    , social_(database) {}

kit::Expected<kit::GamePlayer> MatchRules::registerPlayer(const std::string& playerID,
                                                          const std::string& alias) {
    return social_.registerPlayer(playerID, alias);
}

kit::Expected<kit::GamePlayer> MatchRules::registerPlayer(WriteScope& scope, const std::string& playerID,
                                                          const std::string& alias) {
    return social_.registerPlayer(scope, playerID, alias);
}

kit::Expected<std::vector<kit::GamePlayer>>
MatchRules::loadPlayers(const std::string& asker, const std::vector<std::string>& playerIDs) {
    return social_.loadPlayers(asker, playerIDs);
}

kit::Expected<std::vector<kit::GamePlayer>> MatchRules::loadPlayerWithAlias(const std::string& asker,
                                                                            const std::string& alias) {
    return social_.loadPlayerWithAlias(asker, alias);
}

kit::Expected<std::vector<kit::TurnBasedMatch>> MatchRules::matchesForPlayer(const std::string& player) {
    return access_.matchesForPlayer(player);
}

kit::Expected<MatchListPage> MatchRules::matchesForPlayer(const std::string& player, std::int64_t after,
                                                          const MatchPageBounds& bounds) {
    return access_.matchesForPlayer(player, after, bounds);
}

kit::Expected<kit::TurnBasedMatch> MatchRules::loadMatch(const std::string& player,
                                                         const std::string& matchID) {
    return access_.loadMatch(player, matchID);
}

kit::Expected<kit::TurnBasedMatch> MatchRules::findMatch(const std::string& player,
                                                         const kit::MatchRequest& request) {
    return matchmaking_.findMatch(player, request);
}

kit::Expected<kit::TurnBasedMatch> MatchRules::saveCurrentTurn(const std::string& player,
                                                               const kit::TurnBasedMatch& read,
                                                               const std::vector<std::uint8_t>& data) {
    return turns_.saveCurrentTurn(player, read, data);
}

kit::Expected<kit::TurnBasedMatch> MatchRules::endTurn(const std::string& player,
                                                       const kit::TurnBasedMatch& read,
                                                       const std::vector<kit::Participant>& nextParticipants,
                                                       double turnTimeout,
                                                       const std::vector<std::uint8_t>& data) {
    return turns_.endTurn(player, read, nextParticipants, turnTimeout, data);
}

kit::Expected<kit::TurnBasedMatch>
MatchRules::participantQuitInTurn(const std::string& player, const kit::TurnBasedMatch& read,
                                  kit::MatchOutcome outcome,
                                  const std::vector<kit::Participant>& nextParticipants, double turnTimeout,
                                  const std::vector<std::uint8_t>& data) {
    return turns_.participantQuitInTurn(player, read, outcome, nextParticipants, turnTimeout, data);
}

kit::Expected<kit::TurnBasedMatch> MatchRules::participantQuitOutOfTurn(const std::string& player,
                                                                        const kit::TurnBasedMatch& read,
                                                                        kit::MatchOutcome outcome) {
    return turns_.participantQuitOutOfTurn(player, read, outcome);
}

kit::Expected<kit::TurnBasedMatch>
MatchRules::endMatchInTurn(const std::string& player, const kit::TurnBasedMatch& read,
                           const std::vector<std::uint8_t>& data,
                           const std::vector<kit::LeaderboardScore>& scores) {
    return turns_.endMatchInTurn(player, read, data, scores);
}

kit::Expected<kit::TurnBasedMatch> MatchRules::acceptInvite(const std::string& player,
                                                            const kit::TurnBasedMatch& read) {
    return invitations_.acceptInvite(player, read);
}

kit::Expected<kit::TurnBasedMatch> MatchRules::declineInvite(const std::string& player,
                                                             const kit::TurnBasedMatch& read) {
    return invitations_.declineInvite(player, read);
}

kit::Expected<void> MatchRules::remove(const std::string& player, const std::string& matchID) {
    return access_.remove(player, matchID);
}

kit::Expected<std::size_t> MatchRules::sweepTimeouts() {
    return timeouts_.sweepTimeouts();
}

kit::Expected<std::vector<kit::LeaderboardScore>> MatchRules::loadScores(const std::string& asker,
                                                                         const kit::LeaderboardQuery& query) {
    return ratings_.loadScores(asker, query);
}

kit::Expected<void> MatchRules::sendFriendRequest(const std::string& sender,
                                                  const std::vector<std::string>& recipients,
                                                  const std::string& message) {
    return social_.sendFriendRequest(sender, recipients, message);
}

kit::Expected<std::vector<kit::FriendRequest>> MatchRules::friendRequests(const std::string& recipient) {
    return social_.friendRequests(recipient);
}

kit::Expected<void> MatchRules::acceptFriendRequest(const std::string& recipient,
                                                    const std::string& senderID) {
    return social_.acceptFriendRequest(recipient, senderID);
}

} // namespace velmora::matchservice
