#include "matchservice/MatchRules.h"

namespace kit {

MatchRules::MatchRules(MatchDatabase& database, MatchRulesOptions options)
    : options_(std::move(options))
    , timeouts_(database, options_)
    , access_(database, options_, timeouts_)
    , ratings_(database, options_)
    , turns_(options_, access_, ratings_)
    , invitations_(access_)
    , matchmaking_(database, options_)
    , social_(database) {}

Expected<GamePlayer> MatchRules::registerPlayer(const std::string& playerID, const std::string& alias) {
    return social_.registerPlayer(playerID, alias);
}

Expected<GamePlayer> MatchRules::registerPlayer(WriteScope& scope, const std::string& playerID,
                                                const std::string& alias) {
    return social_.registerPlayer(scope, playerID, alias);
}

Expected<std::vector<GamePlayer>> MatchRules::loadPlayers(const std::string& asker,
                                                          const std::vector<std::string>& playerIDs) {
    return social_.loadPlayers(asker, playerIDs);
}

Expected<std::vector<GamePlayer>> MatchRules::loadPlayerWithAlias(const std::string& asker,
                                                                  const std::string& alias) {
    return social_.loadPlayerWithAlias(asker, alias);
}

Expected<std::vector<TurnBasedMatch>> MatchRules::matchesForPlayer(const std::string& player) {
    return access_.matchesForPlayer(player);
}

Expected<TurnBasedMatch> MatchRules::loadMatch(const std::string& player, const std::string& matchID) {
    return access_.loadMatch(player, matchID);
}

Expected<TurnBasedMatch> MatchRules::findMatch(const std::string& player, const MatchRequest& request) {
    return matchmaking_.findMatch(player, request);
}

Expected<TurnBasedMatch> MatchRules::saveCurrentTurn(const std::string& player, const TurnBasedMatch& read,
                                                     const std::vector<std::uint8_t>& data) {
    return turns_.saveCurrentTurn(player, read, data);
}

Expected<TurnBasedMatch> MatchRules::endTurn(const std::string& player, const TurnBasedMatch& read,
                                             const std::vector<Participant>& nextParticipants,
                                             double turnTimeout, const std::vector<std::uint8_t>& data) {
    return turns_.endTurn(player, read, nextParticipants, turnTimeout, data);
}

Expected<TurnBasedMatch> MatchRules::participantQuitInTurn(const std::string& player,
                                                           const TurnBasedMatch& read, MatchOutcome outcome,
                                                           const std::vector<Participant>& nextParticipants,
                                                           double turnTimeout,
                                                           const std::vector<std::uint8_t>& data) {
    return turns_.participantQuitInTurn(player, read, outcome, nextParticipants, turnTimeout, data);
}

Expected<TurnBasedMatch> MatchRules::participantQuitOutOfTurn(const std::string& player,
                                                              const TurnBasedMatch& read,
                                                              MatchOutcome outcome) {
    return turns_.participantQuitOutOfTurn(player, read, outcome);
}

Expected<TurnBasedMatch> MatchRules::endMatchInTurn(const std::string& player, const TurnBasedMatch& read,
                                                    const std::vector<std::uint8_t>& data,
                                                    const std::vector<LeaderboardScore>& scores) {
    return turns_.endMatchInTurn(player, read, data, scores);
}

Expected<TurnBasedMatch> MatchRules::acceptInvite(const std::string& player, const TurnBasedMatch& read) {
    return invitations_.acceptInvite(player, read);
}

Expected<TurnBasedMatch> MatchRules::declineInvite(const std::string& player, const TurnBasedMatch& read) {
    return invitations_.declineInvite(player, read);
}

Expected<void> MatchRules::remove(const std::string& player, const std::string& matchID) {
    return access_.remove(player, matchID);
}

Expected<std::size_t> MatchRules::sweepTimeouts() {
    return timeouts_.sweepTimeouts();
}

Expected<std::vector<LeaderboardScore>> MatchRules::loadScores(const std::string& asker,
                                                               const LeaderboardQuery& query) {
    return ratings_.loadScores(asker, query);
}

Expected<void> MatchRules::sendFriendRequest(const std::string& sender,
                                             const std::vector<std::string>& recipients,
                                             const std::string& message) {
    return social_.sendFriendRequest(sender, recipients, message);
}

Expected<std::vector<FriendRequest>> MatchRules::friendRequests(const std::string& recipient) {
    return social_.friendRequests(recipient);
}

Expected<void> MatchRules::acceptFriendRequest(const std::string& recipient, const std::string& senderID) {
    return social_.acceptFriendRequest(recipient, senderID);
}

} // namespace kit
