#include "matchservice/TurnTimeouts.h"

#include "matchservice/MatchRulesSupport.h"

namespace velmora::matchservice {

using namespace matchrules;

bool TurnTimeouts::applyTimeouts(StoredMatch& stored, std::vector<MatchEvent>& events) const {
    auto& match = stored.match;
    if (!isOpenForPlay(match.status)) return false;
    const double time = now(options_);
    bool changed = false;

    // An unanswered invitation ends the match: there is nobody to play against.
    for (auto& participant : match.participants) {
        if (participant.status != kit::ParticipantStatus::Invited) continue;
        if (time - match.creationDate <= options_.invitationExpiry) continue;
        participant.status = kit::ParticipantStatus::Declined;
        participant.matchOutcome = kit::MatchOutcome::Quit;
        match.status = kit::MatchStatus::Ended;
        match.currentParticipantIndex.reset();
        match.turnDeadline.reset();
        for (const auto& other : match.participants)
            if (other.playerID)
                events.push_back({*other.playerID, MatchEventKind::Ended, match.matchID, false});
        return true;
    }

    // A turn left to run out passes on; the player who let it run out has "time expired".
    auto index = match.currentParticipantIndex;
    if (!index || *index >= match.participants.size() || !match.turnDeadline || time <= *match.turnDeadline)
        return changed;
    auto& late = match.participants[*index];
    if (!late.playerID || late.status != kit::ParticipantStatus::Active || !isInPlay(late)) return changed;
    late.matchOutcome = kit::MatchOutcome::TimeExpired;
    late.status = kit::ParticipantStatus::Done;
    events.push_back({*late.playerID, MatchEventKind::Turn, match.matchID, false});
    match.currentParticipantIndex.reset();
    match.turnDeadline.reset();
    for (std::size_t step = 1; step < match.participants.size(); ++step) {
        std::size_t next = (*index + step) % match.participants.size();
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
    auto done = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        auto found = scope.store().match(matchID);
        if (!found) return found.error();
        result = std::move(*found);
        if (!result) return {};
        std::vector<MatchEvent> events;
        if (!applyTimeouts(*result, events)) return {};
        const auto version = result->match.version;
        result->match.version = version + 1;
        auto written = scope.store().updateMatch(*result, version);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed meanwhile");
        for (const auto& event : events)
            if (auto added = scope.addEvent(event); !added) return added.error();
        return {};
    });
    if (!done) return done.error();
    return result;
}

bool TurnTimeouts::anyDue(const StoredMatch& stored) const {
    StoredMatch probe = stored;
    std::vector<MatchEvent> due;
    return applyTimeouts(probe, due);
}

kit::Expected<std::size_t> TurnTimeouts::sweepTimeouts() {
    auto all = database_.reading([](MatchStore& store) { return store.allMatches(); });
    if (!all) return all.error();
    std::size_t changed = 0;
    for (const auto& stored : *all) {
        auto fresh = refreshed(stored.match.matchID);
        if (fresh && *fresh && fresh->value().match.version != stored.match.version) ++changed;
    }
    return changed;
}

} // namespace velmora::matchservice
