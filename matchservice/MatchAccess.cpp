#include "matchservice/MatchAccess.h"

#include "matchservice/MatchRulesSupport.h"

#include <algorithm>

namespace velmora::matchservice {

using namespace matchrules;

kit::Expected<std::vector<kit::TurnBasedMatch>> MatchAccess::matchesForPlayer(const std::string& player) {
    auto own = database_.reading([&](MatchStore& store) { return store.matchesOfPlayer(player); });
    if (!own) return own.error();
    std::vector<kit::TurnBasedMatch> matches;
    for (const auto& stored : *own) {
        if (!stored.match.indexOfPlayer(player)) continue;
        if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) != stored.removedBy.end())
            continue;
        auto fresh = timeouts_.refreshed(stored.match.matchID);
        if (!fresh) return fresh.error();
        if (*fresh) matches.push_back(fresh->value().match);
    }
    return matches;
}

kit::Expected<kit::TurnBasedMatch> MatchAccess::loadMatch(const std::string& player,
                                                          const std::string& matchID) {
    auto fresh = timeouts_.refreshed(matchID);
    if (!fresh) return fresh.error();
    if (!*fresh) return refused(Code::NotFound, "No such match");
    if (!fresh->value().match.indexOfPlayer(player))
        return refused(Code::NotParticipant, "Only the match's players can read it");
    return fresh->value().match;
}

kit::Expected<kit::TurnBasedMatch> MatchAccess::write(const std::string& player,
                                                      const kit::TurnBasedMatch& read, const Change& change,
                                                      const std::vector<std::uint8_t>* data, Vetted* vetted) {
    // Due time-outs land first, in their own transaction, so a refused write cannot undo them.
    auto fresh = timeouts_.refreshed(read.matchID);
    if (!fresh) return fresh.error();
    if (!*fresh) return refused(Code::NotFound, "No such match");
    const StoredMatch& seen = **fresh;
    if (!seen.match.indexOfPlayer(player))
        return refused(Code::NotParticipant, "Only the match's players can change it");
    if (seen.match.version != read.version)
        return refused(Code::StaleVersion, "The match changed since it was read");
    // A refusal of the plays is left to the transaction, which answers the first check that fails.
    if (vetted && data && data->size() <= options_.matchDataMaximumSize && checkPlays(seen, player, *data))
        *vetted = seen.match.version;
    kit::TurnBasedMatch result;
    auto done = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        // The match as read just now: the update lands only over that same version, so the transaction
        // need not read it again. A copy each run, as a conflict may run it again.
        StoredMatch stored = seen;
        std::vector<MatchEvent> events;
        if (auto changed = change(stored, events, scope); !changed) return changed.error();
        stored.match.version = read.version + 1;
        auto written = scope.updateMatchWithEvents(stored, read.version, events);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed since it was read");
        result = stored.match;
        return {};
    });
    if (!done) return done.error();
    return result;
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
        auto found = scope.store().match(matchID);
        if (!found) return found.error();
        if (!*found) return refused(Code::NotFound, "No such match");
        StoredMatch stored = std::move(**found);
        auto seat = stored.match.indexOfPlayer(player);
        if (!seat) return refused(Code::NotParticipant, "Only the match's players can remove it");
        if (stored.match.status != kit::MatchStatus::Ended && isInPlay(stored.match.participants[*seat]))
            return refused(Code::InvalidState, "An unfinished match is quit before it is removed");
        if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) == stored.removedBy.end())
            stored.removedBy.push_back(player);
        const bool everyoneRemoved = std::all_of(
            stored.match.participants.begin(), stored.match.participants.end(), [&](const auto& p) {
                return !p.playerID || std::find(stored.removedBy.begin(), stored.removedBy.end(),
                                                *p.playerID) != stored.removedBy.end();
            });
        if (everyoneRemoved) return scope.store().deleteMatch(matchID);
        const auto version = stored.match.version;
        stored.match.version = version + 1;
        auto written = scope.store().updateMatch(stored, version);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed meanwhile");
        return {};
    });
}

} // namespace velmora::matchservice
