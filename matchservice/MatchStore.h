// The storage under the match rules: matches, players, scores, friends and events. A store is one
// connection: one transaction at a time; writes inside `transaction` all land or none do, and nested
// calls join the transaction around them.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/LeaderboardScore.h"
#include "kit/gamekit/MatchEvent.h"
#include "kit/gamekit/MatchRequest.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::matchservice {

// A match with what only the service keeps about it.
struct StoredMatch {
    kit::TurnBasedMatch match;
    int playerGroup = 0;
    // The turn time-out the last turn was given, so a timed-out turn can hand on a fresh one.
    double turnTimeout = 0;
    // Players who removed the match from their list; the row goes once all have.
    std::vector<std::string> removedBy;
    bool scoresPosted = false;
};

// The two kinds of time-out a match may have pending (PendingTimeouts).
enum class TimeoutKind { Invitation, Turn };

// A place among the matches with a time-out of one kind pending, ordered by its time (the turn
// deadline, or when the invitation went out) and then by identifier.
struct TimeoutPosition {
    double time = 0;
    std::string matchID;
};

// One page of the matches with a time-out pending.
struct MatchesWithTimeout {
    std::vector<StoredMatch> matches;
    // Where the next page starts (past every row this page looked at, damaged ones too); none when
    // this page was the last.
    std::optional<TimeoutPosition> next;
};

// How much one page of a player's matches may hold: at most `matches` of them, and none after those
// that already take `bytes` of records and match data (a page always holds one, however large).
struct MatchPageBounds {
    std::size_t matches = 50;
    std::size_t bytes = 512 * 1024;
};

// One page of a player's matches, in the order they were added.
struct PlayerMatchPage {
    std::vector<StoredMatch> matches;
    // Where the next page starts, when more matches follow.
    std::optional<std::int64_t> next;
};

// The events are the service's own value type; the store keeps them in its EventTable.
using kit::MatchEvent;
using kit::MatchEventKind;

// The store's tables, one interface each, so a part of the rules names the tables it uses.
class MatchTable {
public:
    virtual ~MatchTable() = default;

    virtual kit::Expected<std::optional<StoredMatch>> match(const std::string& matchID) = 0;
    virtual kit::Expected<std::vector<StoredMatch>> allMatches() = 0;
    // The matches with a seat of this player, in the order they were added; read through an index so
    // other players' matches cost nothing.
    virtual kit::Expected<std::vector<StoredMatch>> matchesOfPlayer(const std::string& playerID) = 0;
    // The same without their match data, for checks that look only at seats and statuses.
    virtual kit::Expected<std::vector<StoredMatch>> matchesOfPlayerWithoutData(const std::string& playerID) = 0;
    // The player's matches added after `position` (0: from the first), in the order they were added,
    // within `bounds`. Positions are the store's own; a page's `next` is one.
    virtual kit::Expected<PlayerMatchPage> matchesOfPlayerAfter(const std::string& playerID, std::int64_t position,
                                                                const MatchPageBounds& bounds) = 0;
    // Up to `limit` matches of the group waiting for an opponent, without a seat of `excludedPlayer`,
    // oldest first.
    virtual kit::Expected<std::vector<std::string>>
    waitingMatchIDs(int playerGroup, const std::string& excludedPlayer, std::size_t limit) = 0;
    // Up to `limit` matches with a time-out of `kind` pending from before `before`, in the order of
    // TimeoutPosition and past `after` when given; read through an index, so matches with none pending
    // cost nothing.
    virtual kit::Expected<MatchesWithTimeout>
    matchesWithTimeoutBefore(TimeoutKind kind, double before, const std::optional<TimeoutPosition>& after,
                             std::size_t limit) = 0;
    virtual kit::Expected<void> insertMatch(const StoredMatch& match) = 0;
    // Writes only when the stored version is `expectedVersion`; answers false (nothing written) otherwise.
    virtual kit::Expected<bool> updateMatch(const StoredMatch& match, std::int64_t expectedVersion) = 0;
    virtual kit::Expected<void> deleteMatch(const std::string& matchID) = 0;
};

class PlayerTable {
public:
    virtual ~PlayerTable() = default;

    virtual kit::Expected<std::optional<kit::GamePlayer>> player(const std::string& playerID) = 0;
    // Aliases compare without regard to case.
    virtual kit::Expected<std::optional<kit::GamePlayer>> playerWithAlias(const std::string& alias) = 0;
    virtual kit::Expected<void> insertPlayer(const kit::GamePlayer& player) = 0;
};

class ScoreTable {
public:
    virtual ~ScoreTable() = default;

    virtual kit::Expected<std::optional<std::int64_t>> score(const std::string& leaderboardID,
                                                             const std::string& playerID) = 0;
    virtual kit::Expected<void> setScore(const std::string& leaderboardID, const std::string& playerID,
                                         std::int64_t value) = 0;
    // Best first.
    virtual kit::Expected<std::vector<kit::LeaderboardScore>> scores(const std::string& leaderboardID) = 0;
};

// Friendships and the requests waiting for an answer.
class FriendTable {
public:
    virtual ~FriendTable() = default;

    virtual kit::Expected<std::vector<std::string>> friendsOf(const std::string& playerID) = 0;
    virtual kit::Expected<void> addFriendship(const std::string& a, const std::string& b) = 0;
    virtual kit::Expected<void> addFriendRequest(const kit::FriendRequest& request) = 0;
    virtual kit::Expected<std::vector<kit::FriendRequest>>
    friendRequestsFor(const std::string& recipientID) = 0;
    virtual kit::Expected<void> deleteFriendRequest(const std::string& senderID,
                                                    const std::string& recipientID) = 0;
};

class EventTable {
public:
    virtual ~EventTable() = default;

    virtual kit::Expected<void> addEvent(const MatchEvent& event) = 0;
    // Whether the recipient has events waiting: a read, so a look that finds none writes nothing.
    virtual kit::Expected<bool> hasEvents(const std::string& recipientID) = 0;
    // The recipient's events in the order they were added, taken out of the store.
    virtual kit::Expected<std::vector<MatchEvent>> takeEvents(const std::string& recipientID) = 0;
    // The recipient's events about a match that is gone, not taken yet.
    virtual kit::Expected<void> dropEvents(const std::string& recipientID, const std::string& matchID) = 0;
};

// All the tables on one connection to the database.
class MatchStore : public MatchTable, public PlayerTable, public ScoreTable, public FriendTable, public EventTable {
public:
    virtual kit::Expected<void> transaction(const std::function<kit::Expected<void>()>& work) = 0;

    // Writes `match` over the stored `expectedVersion` together with `events`, both or neither: false
    // (nothing written) when the stored match is another version. The last write of its transaction's
    // work, so a store may let it end the transaction.
    virtual kit::Expected<bool> updateMatchWithEvents(const StoredMatch& match, std::int64_t expectedVersion,
                                                     const std::vector<MatchEvent>& events);
};

} // namespace velmora::matchservice
