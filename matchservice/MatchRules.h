// The service's rules, the same for every backend: who may read and change a match, turn order,
// versions, the match data limit, time-outs, invitations and the scores a match's end may post.
// Pure logic over a MatchStore; every operation answers an error and changes nothing when refused.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchReferee.h"
#include "matchservice/MatchStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// The new rating of a player from its rating and the opponent's (both before the match) and
// whether it won: the game's own rating arithmetic, handed in so this layer knows no game code.
using RatingRule = std::function<std::int64_t(std::int64_t rating, std::int64_t opponentRating, bool won)>;

struct MatchRulesOptions {
    std::size_t matchDataMaximumSize = 64 * 1024;
    // An invitation nobody answered ends the match after this long (seconds).
    double invitationExpiry = 30 * 86400.0;
    // Unfinished matches a player may be in, and invitations it may have waiting for an answer;
    // finding or inviting beyond them is refused (TooManyMatches).
    std::size_t maximumOpenMatches = 100;
    std::size_t maximumPendingInvitations = 20;
    // A turn time-out shorter than this (seconds) is raised to it: the service, not the client, decides
    // how soon a silent opponent loses the turn.
    double minimumTurnTimeout = 0;
    std::string eloLeaderboardID = "velmora.elo";
    std::int64_t defaultRating = 1000;
    // Without a rule no score is accepted.
    RatingRule rating;
    // Wall time in seconds since 1970.
    std::function<double()> now;
    // New match identifiers; random when not set.
    std::function<std::string()> newIdentifier;
    // Checks plays and wins in match data; without one any data within the size limit is taken and
    // an end's outcomes are the ender's word.
    std::shared_ptr<const MatchReferee> referee;
};

class MatchRules {
public:
    MatchRules(MatchStore& store, MatchRulesOptions options);

    const MatchRulesOptions& options() const { return options_; }

    Expected<GamePlayer> registerPlayer(const std::string& playerID, const std::string& alias);
    Expected<std::vector<GamePlayer>> loadPlayers(const std::string& asker,
                                                  const std::vector<std::string>& playerIDs);
    // The player of that name (any case); none when nobody has it.
    Expected<std::vector<GamePlayer>> loadPlayerWithAlias(const std::string& asker, const std::string& alias);

    // The player's matches not removed by it, time-outs applied first.
    Expected<std::vector<TurnBasedMatch>> matchesForPlayer(const std::string& player);
    Expected<TurnBasedMatch> loadMatch(const std::string& player, const std::string& matchID);
    // Invites the named players, joins a waiting match of the same group, or opens a new one.
    Expected<TurnBasedMatch> findMatch(const std::string& player, const MatchRequest& request);

    // Writes carry the match as the player read it (its version).
    Expected<TurnBasedMatch> saveCurrentTurn(const std::string& player, const TurnBasedMatch& read,
                                             const std::vector<std::uint8_t>& data);
    Expected<TurnBasedMatch> endTurn(const std::string& player, const TurnBasedMatch& read,
                                     const std::vector<Participant>& nextParticipants, double turnTimeout,
                                     const std::vector<std::uint8_t>& data);
    Expected<TurnBasedMatch> participantQuitInTurn(const std::string& player, const TurnBasedMatch& read,
                                                   MatchOutcome outcome,
                                                   const std::vector<Participant>& nextParticipants,
                                                   double turnTimeout, const std::vector<std::uint8_t>& data);
    Expected<TurnBasedMatch> participantQuitOutOfTurn(const std::string& player, const TurnBasedMatch& read,
                                                      MatchOutcome outcome);
    // The participants' outcomes are taken from `read`; outcomes already stored cannot change. With a
    // referee, a win needs the record (or an opponent already out); the ender may always concede. A
    // match that a participant never accepted ends without scores.
    Expected<TurnBasedMatch> endMatchInTurn(const std::string& player, const TurnBasedMatch& read,
                                            const std::vector<std::uint8_t>& data,
                                            const std::vector<LeaderboardScore>& scores);
    Expected<TurnBasedMatch> acceptInvite(const std::string& player, const TurnBasedMatch& read);
    Expected<TurnBasedMatch> declineInvite(const std::string& player, const TurnBasedMatch& read);
    // Takes the match off the player's list; only once it is over for that player. Touches nobody
    // else's view of the match, so it needs no version.
    Expected<void> remove(const std::string& player, const std::string& matchID);

    // Applies every due time-out; answers how many matches changed.
    Expected<std::size_t> sweepTimeouts();

    Expected<std::vector<LeaderboardScore>> loadScores(const std::string& asker,
                                                       const LeaderboardQuery& query);

    Expected<void> sendFriendRequest(const std::string& sender, const std::vector<std::string>& recipients,
                                     const std::string& message);
    Expected<std::vector<FriendRequest>> friendRequests(const std::string& recipient);
    // Both players hear of the new friendship through each match they share (a turn event).
    Expected<void> acceptFriendRequest(const std::string& recipient, const std::string& senderID);

    static constexpr std::size_t kMaximumAliasBytes = 40;
    static constexpr std::size_t kMaximumMessageBytes = 500;
    // Waiting matches a search tries to join before it opens its own.
    static constexpr std::size_t kWaitingMatchesTried = 16;

private:
    using Change = std::function<Expected<void>(StoredMatch&, std::vector<MatchEvent>&)>;
    // The version of a match whose new data the referee already found legal for the writer.
    using Vetted = std::optional<std::int64_t>;

    // With `vetted`, the referee looks at `data` before the write transaction, on the match as read,
    // so the transaction (one writer at a time) holds no decoding; the look stands while the stored
    // match is still that version.
    Expected<TurnBasedMatch> write(const std::string& player, const TurnBasedMatch& read,
                                   const Change& change, const std::vector<std::uint8_t>* data = nullptr,
                                   Vetted* vetted = nullptr);
    // Applies due time-outs to one match in its own transaction.
    Expected<std::optional<StoredMatch>> refreshed(const std::string& matchID);
    bool applyTimeouts(StoredMatch& stored, std::vector<MatchEvent>& events) const;
    Expected<void> checkData(const std::vector<std::uint8_t>& data) const;
    // Tells both new friends of each match they share (inside the caller's transaction).
    Expected<void> addFriendshipEvents(const std::string& a, const std::string& b);
    Expected<void> checkInTurn(const StoredMatch& stored, const std::string& player) const;
    // The referee's word on `data` as the next state of the player's match; nothing without a referee.
    Expected<void> checkPlays(const StoredMatch& stored, const std::string& player,
                              const std::vector<std::uint8_t>& data, const Vetted& vetted = {}) const;
    Expected<void> checkEndOutcomes(const StoredMatch& stored, const std::string& player,
                                    const TurnBasedMatch& read, const std::vector<std::uint8_t>& data) const;
    Expected<std::size_t> passTurn(StoredMatch& stored, const std::vector<Participant>& next,
                                   double turnTimeout, std::vector<MatchEvent>& events) const;
    // Answers whether scores were posted.
    Expected<bool> checkAndPostScores(const StoredMatch& stored, const std::vector<LeaderboardScore>& scores);
    Expected<TurnBasedMatch> createMatch(const std::string& player, const MatchRequest& request);
    // Inside the transaction that opens or joins the match, so requests at once cannot all pass it.
    Expected<void> checkRoomForMatch(const std::string& player, const MatchRequest& request);
    std::string newIdentifier() const;
    double now() const;

    MatchStore& store_;
    MatchRulesOptions options_;
};

} // namespace kit
