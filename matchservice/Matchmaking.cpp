/*
 * Pairs a player into a two-seat match, either by taking the empty seat of a waiting match in the
 * same group or by opening a new one. findMatch refuses other sizes and sends invitation requests
 * straight to createMatch. Otherwise it reads a few waiting match IDs, then tries each in its own
 * write, rechecking the match there because the read ran outside it. A candidate that changed or
 * was taken is skipped, and createMatch runs when none is joined. Every insert or update runs
 * checkRoomForMatch in the same write, and invitations also run checkRoomForInvitation.
 */
#include "matchservice/Matchmaking.h"

#include "kit/foundation/Random.h"
#include "matchservice/MatchRulesSupport.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace velmora::matchservice {

using namespace matchrules;

// An identifier generator supplied in the options wins. Otherwise two 64-bit random draws print as
// 16 hex digits each, and those 32 characters plus the terminator fill the 33-byte buffer.
std::string Matchmaking::newIdentifier() const {
    if (options_.newIdentifier) return options_.newIdentifier();
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx",
                  static_cast<unsigned long long>(kit::Random::sharedInstance().next64()),
                  static_cast<unsigned long long>(kit::Random::sharedInstance().next64()));
    return text;
}

kit::Expected<kit::TurnBasedMatch> Matchmaking::findMatch(const std::string& player,
                                                          const kit::MatchRequest& request) {
    // Only exactly two players pass: a request with minPlayers 2 and maxPlayers 4 is refused
    // before any database access.
    if (request.minPlayers != 2 || request.maxPlayers != 2)
        return refused(Code::InvalidState, "Matches have two players");
    // Any named invitee skips the search; createMatch then checks that exactly one other player is
    // named.
    if (!request.playersToInvite.empty()) return createMatch(player, request);

    // Join the oldest match of the group that waits for an opponent.
    auto waiting = database_.reading([&](MatchStore& store) {
        return store.waitingMatchIDs(request.playerGroup, player, kWaitingMatchesTried);
    });
    // A failed read is passed back; an empty list falls through to createMatch below.
    if (!waiting) return waiting.error();
    for (const auto& candidateID : *waiting) {
        // joined stays empty whenever the write declines this candidate, and that empty matchID is
        // what moves the loop on.
        kit::TurnBasedMatch joined;
        auto done = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
            auto found = scope.matches().match(candidateID);
            if (!found) return found.error();
            // Since the read, the candidate may be gone, no longer Matching, in another group or
            // already holding this player. Each case answers success without joining, so the loop
            // tries the next ID rather than failing.
            if (!*found || found->value().match.status != kit::MatchStatus::Matching ||
                found->value().playerGroup != request.playerGroup ||
                found->value().match.indexOfPlayer(player))
                return {};
            // Checked inside the write, per candidate, so simultaneous joins or creates by the
            // same player cannot all pass the cap.
            if (auto allowed = checkRoomForMatch(scope.matches(), player, request); !allowed) return allowed;
            StoredMatch stored = std::move(**found);
            // Takes the first seat without a player and stops; a waiting match opened by
            // createMatch has its second seat empty.
            for (auto& seat : stored.match.participants) {
                if (seat.playerID) continue;
                seat.playerID = player;
                seat.status = kit::ParticipantStatus::Active;
                break;
            }
            stored.match.status = kit::MatchStatus::Open;
            const auto version = stored.match.version;
            stored.match.version = version + 1;
            // The version read goes to updateMatch while the match carries version + 1, e.g. read
            // at 3 and written as 4. A false answer counts as a lost race: nothing is joined and
            // the next candidate is tried.
            auto written = scope.matches().updateMatch(stored, version);
            if (!written) return written.error();
            if (!*written) return {};
            const auto* current = stored.match.currentParticipant();
            // Each other seated player gets a Turn event, flagged when that player holds the
            // current turn.
            for (const auto& other : stored.match.participants)
                if (other.playerID && *other.playerID != player)
                    if (auto added =
                            scope.addEvent({*other.playerID, MatchEventKind::Turn, stored.match.matchID,
                                             current && current->playerID == other.playerID});
                        !added)
                        return added.error();
            // Set only after every step succeeded, so a failed event leaves joined empty and its
            // error is returned.
            joined = stored.match;
            return {};
        });
        // A store error ends the search instead of moving to the next candidate.
        if (!done) return done.error();
        if (!joined.matchID.empty()) return joined;
    }
    // Every candidate was gone, taken or refused as stale, so the player opens a waiting match of
    // their own.
    return createMatch(player, request);
}

kit::Expected<void> Matchmaking::checkRoomForMatch(MatchTable& matches, const std::string& player,
                                                   const kit::MatchRequest& request) {
    // Only matches where the player holds a seat and the match is still open for play are counted,
    // read without their data.
    auto own = matches.matchesOfPlayerWithoutData(player);
    if (!own) return own.error();
    std::size_t open = 0;
    std::size_t invitations = 0;
    for (const auto& stored : *own) {
        const auto& match = stored.match;
        const auto seat = match.indexOfPlayer(player);
        if (!seat || !isOpenForPlay(match.status)) continue;
        // Others' invitations wait for an answer: anyone could otherwise fill a player's room.
        if (match.participants[*seat].status == kit::ParticipantStatus::Invited) continue;
        // An invitation this player sent waits at the other player until answered, also once its
        // sender quit: it counts until then, so sending and quitting cannot go round the cap.
        const bool invitedOther =
            std::any_of(match.participants.begin(), match.participants.end(),
                        [](const auto& p) { return p.status == kit::ParticipantStatus::Invited; });
        if (invitedOther) ++invitations;
        // One match can count both as an invitation sent and as open; open counts only seats
        // isInPlay accepts.
        if (isInPlay(match.participants[*seat])) ++open;
    }
    // With maximumOpenMatches 5, a player with five in-play matches is refused even when only
    // joining a waiting one.
    if (open >= options_.maximumOpenMatches)
        return refused(Code::TooManyMatches,
                       "This player already has " + std::to_string(open) +
                           " unfinished matches; finish or quit one before starting another");
    // The invitation cap applies only to requests that invite; joining or opening a waiting match
    // ignores it.
    if (!request.playersToInvite.empty() && invitations >= options_.maximumPendingInvitations)
        return refused(Code::TooManyMatches,
                       "This player already has " + std::to_string(invitations) +
                           " invitations waiting for an answer; wait for one or quit it first");
    return {};
}

kit::Expected<void> Matchmaking::checkRoomForInvitation(MatchTable& matches, const kit::GamePlayer& invitee) {
    auto theirs = matches.matchesOfPlayerWithoutData(invitee.playerID);
    if (!theirs) return theirs.error();
    // Counts the invitee's open matches whose own seat is still Invited, i.e. invitations awaiting
    // their answer.
    const auto waiting = std::count_if(theirs->begin(), theirs->end(), [&](const StoredMatch& stored) {
        const auto seat = stored.match.indexOfPlayer(invitee.playerID);
        return seat && isOpenForPlay(stored.match.status) &&
               stored.match.participants[*seat].status == kit::ParticipantStatus::Invited;
    });
    // count_if answers a signed count that cannot be negative here, so the cast keeps its value
    // for the size_t comparison.
    if (static_cast<std::size_t>(waiting) >= options_.maximumReceivedInvitations)
        return refused(Code::TooManyMatches,
                       invitee.alias + " already has " + std::to_string(waiting) +
                           " invitations waiting for an answer; invite them again once they have answered some");
    return {};
}

kit::Expected<kit::TurnBasedMatch> Matchmaking::createMatch(const std::string& player,
                                                            const kit::MatchRequest& request) {
    // Holds the invitee's player record once found, so the write can check their room too.
    std::optional<kit::GamePlayer> invited;
    StoredMatch stored;
    stored.playerGroup = request.playerGroup;
    auto& match = stored.match;
    // The match is built before the write; only the room checks and the insert run in the
    // transaction.
    match.matchID = newIdentifier();
    match.creationDate = now(options_);
    match.matchDataMaximumSize = options_.matchDataMaximumSize;
    match.version = 1;
    match.currentParticipantIndex = 0;
    // The requesting player sits at seat 0, which holds the first turn, stamped with the creation
    // date.
    match.participants.push_back(
        {player, kit::ParticipantStatus::Active, kit::MatchOutcome::None, match.creationDate});
    if (request.playersToInvite.empty()) {
        // A waiting match: the second seat has no player and stays Matching until findMatch fills
        // it.
        match.status = kit::MatchStatus::Matching;
        match.participants.push_back(
            {std::nullopt, kit::ParticipantStatus::Matching, kit::MatchOutcome::None, std::nullopt});
    } else {
        const auto& invitee = request.playersToInvite.front();
        // Exactly one invitee, not the player themselves; two invitees or a self-invitation are
        // refused.
        if (request.playersToInvite.size() != 1 || invitee == player)
            return refused(Code::InvalidState, "A match invites one other player");
        // The invitee is looked up outside the write; no such player answers NotFound.
        auto found = database_.reading([&](MatchStore& store) { return store.player(invitee); });
        if (!found) return found.error();
        if (!*found) return refused(Code::NotFound, "No such player");
        invited = **found;
        // An invitation opens the match at once, with the invitee's seat Invited.
        match.status = kit::MatchStatus::Open;
        match.participants.push_back(
            {invitee, kit::ParticipantStatus::Invited, kit::MatchOutcome::None, std::nullopt});
    }
    auto inserted = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        if (auto allowed = checkRoomForMatch(scope.matches(), player, request); !allowed) return allowed;
        if (invited)
            if (auto allowed = checkRoomForInvitation(scope.matches(), *invited); !allowed) return allowed;
        // Either check failing returns before insertMatch, so nothing is stored.
        return scope.matches().insertMatch(stored);
    });
    if (!inserted) return inserted.error();
    // Answers the match as built, at version 1, once the insert succeeded.
    return match;
}

} // namespace velmora::matchservice
