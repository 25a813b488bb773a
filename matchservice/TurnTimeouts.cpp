#include "matchservice/TurnTimeouts.h"

#include "matchservice/MatchRulesSupport.h"
#include "matchservice/PendingTimeouts.h"

namespace velmora::matchservice {

using namespace matchrules;

bool TurnTimeouts::applyTimeouts(StoredMatch& stored, std::vector<MatchEvent>& events) const {
    auto& match = stored.match;
    // The same times the stores index for the sweep, so the sweep finds every match this would change.
    const auto pending = PendingTimeouts::of(match);
    const double time = now(options_);

    // An unanswered invitation ends the match: there is nobody to play against.
    if (pending.invitedSince && time - *pending.invitedSince > options_.invitationExpiry) {
        for (auto& participant : match.participants) {
            if (participant.status != kit::ParticipantStatus::Invited) continue;
            participant.status = kit::ParticipantStatus::Declined;
            participant.matchOutcome = kit::MatchOutcome::Quit;
            break;
        }
        match.status = kit::MatchStatus::Ended;
        match.currentParticipantIndex.reset();
        match.turnDeadline.reset();
        for (const auto& other : match.participants)
            if (other.playerID)
                events.push_back({*other.playerID, MatchEventKind::Ended, match.matchID, false});
        return true;
    }

    // A turn left to run out passes on; the player who let it run out has "time expired".
    if (!pending.turnDeadline || time <= *pending.turnDeadline) return false;
    const auto index = *match.currentParticipantIndex;
    auto& late = match.participants[index];
    late.matchOutcome = kit::MatchOutcome::TimeExpired;
    late.status = kit::ParticipantStatus::Done;
    events.push_back({*late.playerID, MatchEventKind::Turn, match.matchID, false});
    match.currentParticipantIndex.reset();
    match.turnDeadline.reset();
    for (std::size_t step = 1; step < match.participants.size(); ++step) {
        std::size_t next = (index + step) % match.participants.size();
        if (!isInPlay(match.participants[next])) continue;
        match.currentParticipantIndex = next;
        match.turnDeadline = time + stored.turnTimeout;
        if (match.participants[next].playerID)
            events.push_back({*match.participants[next].playerID, MatchEventKind::Turn, match.matchID, true});
        break;
    }
    return true;
}

kit::Expected<std::optional<StoredMatch>> TurnTimeouts::refreshed(const std::string& matchID) {
    // Most reads find no time-out due: they write nothing, so they take no write transaction.
    auto seen = database_.reading([&](MatchStore& store) { return store.match(matchID); });
    if (!seen) return seen.error();
    if (!*seen) return std::optional<StoredMatch>();
    if (!anyDue(**seen)) return std::move(*seen);
    std::optional<StoredMatch> result;
    auto done = applyAsStored(matchID, result);
    if (!done) return done.error();
    return result;
}

kit::Expected<bool> TurnTimeouts::applyAsStored(const std::string& matchID, std::optional<StoredMatch>& result) {
    bool changed = false;
    auto done = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        changed = false;
        auto found = scope.matches().match(matchID);
        if (!found) return found.error();
        result = std::move(*found);
        if (!result) return {};
        std::vector<MatchEvent> events;
        if (!applyTimeouts(*result, events)) return {};
        const auto version = result->match.version;
        result->match.version = version + 1;
        auto written = scope.matches().updateMatch(*result, version);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed meanwhile");
        for (const auto& event : events)
            if (auto added = scope.addEvent(event); !added) return added.error();
        changed = true;
        return {};
    });
    if (!done) return done.error();
    return changed;
}

bool TurnTimeouts::anyDue(const StoredMatch& stored) const {
    StoredMatch probe = stored;
    std::vector<MatchEvent> due;
    return applyTimeouts(probe, due);
}

kit::Expected<bool> TurnTimeouts::timeOut(const StoredMatch& seen) {
    StoredMatch next = seen;
    std::vector<MatchEvent> events;
    if (!applyTimeouts(next, events)) return false;
    next.match.version = seen.match.version + 1;
    bool written = false;
    auto done = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        auto updated = scope.updateMatchWithEvents(next, seen.match.version, events);
        if (!updated) return updated.error();
        written = *updated;
        return {};
    });
    if (!done) return done.error();
    if (written) return true;
    // Another write came between: apply what is still due to the match as it is now.
    std::optional<StoredMatch> current;
    return applyAsStored(seen.match.matchID, current);
}

kit::Expected<std::size_t> TurnTimeouts::sweepTimeouts() {
    // Enough matches a page to keep round trips few, few enough to keep memory small.
    constexpr std::size_t kPage = 64;
    const double time = now(options_);
    std::size_t changed = 0;
    // Invitations first: an expired one ends its match, so its turn is not timed out as well.
    for (const auto kind : {TimeoutKind::Invitation, TimeoutKind::Turn}) {
        const double before = kind == TimeoutKind::Turn ? time : time - options_.invitationExpiry;
        std::optional<TimeoutPosition> after;
        do {
            auto page = database_.reading(
                [&](MatchStore& store) { return store.matchesWithTimeoutBefore(kind, before, after, kPage); });
            if (!page) return page.error();
            // One match's failure leaves it to the next sweep (or its next read), not the others.
            for (const auto& seen : page->matches)
                if (auto timedOut = timeOut(seen); timedOut && *timedOut) ++changed;
            after = std::move(page->next);
        } while (after);
    }
    return changed;
}

} // namespace velmora::matchservice
