#include "matchservice/MatchAccess.h"

#include "matchservice/MatchRulesSupport.h"

#include <algorithm>

namespace velmora::matchservice {

using namespace matchrules;

namespace {

// Every other seated player of the match is still invited: none of them has accepted it.
bool onlyInvitedBesides(const kit::TurnBasedMatch& match, const std::string& player) {
    bool anyOther = false;
    for (const auto& participant : match.participants) {
        if (!participant.playerID || *participant.playerID == player) continue;
        if (participant.status != kit::ParticipantStatus::Invited) return false;
        anyOther = true;
    }
    return anyOther;
}

// The match goes, and with it what its players have not yet heard of it.
kit::Expected<void> withdraw(WriteScope& scope, const kit::TurnBasedMatch& match) {
    for (const auto& participant : match.participants)
        if (participant.playerID)
            if (auto dropped = scope.dropEvents(*participant.playerID, match.matchID); !dropped)
                return dropped;
    return scope.matches().deleteMatch(match.matchID);
}

} // namespace

kit::Expected<std::optional<kit::TurnBasedMatch>> MatchAccess::listed(const std::string& player,
                                                                      const StoredMatch& stored) {
    if (!stored.match.indexOfPlayer(player)) return std::nullopt;
    if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) != stored.removedBy.end())
        return std::nullopt;
    auto fresh = timeouts_.refreshed(stored.match.matchID);
    if (!fresh) return fresh.error();
    if (!*fresh) return std::nullopt;
    recent_.remember(**fresh);
    return fresh->value().match;
}

kit::Expected<std::vector<kit::TurnBasedMatch>> MatchAccess::matchesForPlayer(const std::string& player) {
    auto own = database_.reading([&](MatchStore& store) { return store.matchesOfPlayer(player); });
    if (!own) return own.error();
    std::vector<kit::TurnBasedMatch> matches;
    for (const auto& stored : *own) {
        auto match = listed(player, stored);
        if (!match) return match.error();
        if (*match) matches.push_back(std::move(**match));
    }
    return matches;
}

kit::Expected<MatchListPage> MatchAccess::matchesForPlayer(const std::string& player, std::int64_t after,
                                                           const MatchPageBounds& bounds) {
    // A page of no matches would never move on.
    const MatchPageBounds within{std::max<std::size_t>(bounds.matches, 1), std::max<std::size_t>(bounds.bytes, 1)};
    MatchListPage page;
    page.next = after;
    // Matches the player removed are left out: past a run of them, the page goes on to the next
    // stored page rather than answer none.
    while (page.matches.empty() && page.next) {
        auto stored = database_.reading(
            [&](MatchStore& store) { return store.matchesOfPlayerAfter(player, *page.next, within); });
        if (!stored) return stored.error();
        page.next = stored->next;
        for (const auto& one : stored->matches) {
            auto match = listed(player, one);
            if (!match) return match.error();
            if (*match) page.matches.push_back(std::move(**match));
        }
    }
    return page;
}

kit::Expected<kit::TurnBasedMatch> MatchAccess::loadMatch(const std::string& player,
                                                          const std::string& matchID) {
    auto fresh = timeouts_.refreshed(matchID);
    if (!fresh) return fresh.error();
    if (!*fresh) return refused(Code::NotFound, "No such match");
    if (!fresh->value().match.indexOfPlayer(player))
        return refused(Code::NotParticipant, "Only the match's players can read it");
    recent_.remember(**fresh);
    return fresh->value().match;
}

kit::Expected<kit::TurnBasedMatch> MatchAccess::write(const std::string& player,
                                                      const kit::TurnBasedMatch& read, const Change& change,
                                                      std::optional<Vetting> vetting) {
    // The version read, as this process last saw it: its update lands only over that same version. Any
    // failure from it is answered from a fresh read instead, which puts the refusals in their order
    // (a match gone or moved on is not found or stale before the change's own refusal).
    if (auto recent = recent_.at(read.matchID, read.version); recent && !timeouts_.anyDue(*recent)) {
        if (auto written = writeFrom(*recent, player, read, change, vetting)) return written;
        if (vetting) vetting->vetted.reset();
    }
    // Due time-outs land first, in their own transaction, so a refused write cannot undo them.
    auto fresh = timeouts_.refreshed(read.matchID);
    if (!fresh) return fresh.error();
    if (!*fresh) return refused(Code::NotFound, "No such match");
    recent_.remember(**fresh);
    return writeFrom(**fresh, player, read, change, vetting);
}

kit::Expected<kit::TurnBasedMatch> MatchAccess::writeFrom(const StoredMatch& seen, const std::string& player,
                                                          const kit::TurnBasedMatch& read,
                                                          const Change& change,
                                                          const std::optional<Vetting>& vetting) {
    if (!seen.match.indexOfPlayer(player))
        return refused(Code::NotParticipant, "Only the match's players can change it");
    if (seen.match.version != read.version)
        return refused(Code::StaleVersion, "The match changed since it was read");
    // A refusal of the plays is left to the transaction, which answers the first check that fails.
    if (vetting && vetting->data.size() <= options_.matchDataMaximumSize &&
        checkPlays(seen, player, vetting->data))
        vetting->vetted = seen.match.version;
    StoredMatch result;
    auto done = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        // The update lands only over the version seen, so the transaction need not read the match
        // again. A copy each run, as a conflict may run it again.
        StoredMatch stored = seen;
        std::vector<MatchEvent> events;
        if (auto changed = change(stored, events, scope); !changed) return changed.error();
        stored.match.version = read.version + 1;
        auto written = scope.updateMatchWithEvents(stored, read.version, events);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed since it was read");
        result = std::move(stored);
        return {};
    });
    if (!done) return done.error();
    recent_.remember(result);
    if (options_.firstDataWritten && seen.match.matchData.empty() && !result.match.matchData.empty())
        options_.firstDataWritten(player, result.match);
    return result.match;
}

kit::Expected<void> MatchAccess::checkPlays(const StoredMatch& stored, const std::string& player,
                                            const std::vector<std::uint8_t>& data,
                                            const Vetted& vetted) const {
    if (!options_.referee || vetted == stored.match.version) return {};
    return options_.referee->checkPlays(stored.match, *stored.match.indexOfPlayer(player), data);
}

kit::Expected<void> MatchAccess::remove(const std::string& player, const std::string& matchID) {
    auto fresh = timeouts_.refreshed(matchID);
    if (!fresh) return fresh.error();
    return database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        auto found = scope.matches().match(matchID);
        if (!found) return found.error();
        if (!*found) return refused(Code::NotFound, "No such match");
        StoredMatch stored = std::move(**found);
        auto seat = stored.match.indexOfPlayer(player);
        if (!seat) return refused(Code::NotParticipant, "Only the match's players can remove it");
        if (stored.match.status != kit::MatchStatus::Ended && isInPlay(stored.match.participants[*seat]))
            return refused(Code::InvalidState, "An unfinished match is quit before it is removed");
        // An invitation its sender gave up and now removes, before anyone answered it, is withdrawn:
        // nobody else ever played in it, so it leaves the invited players' lists too.
        if (onlyInvitedBesides(stored.match, player)) return withdraw(scope, stored.match);
        if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) == stored.removedBy.end())
            stored.removedBy.push_back(player);
        const bool everyoneRemoved = std::all_of(
            stored.match.participants.begin(), stored.match.participants.end(), [&](const auto& p) {
                return !p.playerID || std::find(stored.removedBy.begin(), stored.removedBy.end(),
                                                *p.playerID) != stored.removedBy.end();
            });
        if (everyoneRemoved) return scope.matches().deleteMatch(matchID);
        const auto version = stored.match.version;
        stored.match.version = version + 1;
        auto written = scope.matches().updateMatch(stored, version);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed meanwhile");
        return {};
    });
}

} // namespace velmora::matchservice
