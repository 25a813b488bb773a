#include "matchservice/MatchRules.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Random.h"
#include "kit/gamekit/MatchServiceError.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace kit {

namespace {

using Code = MatchServiceErrorCode;

Error refused(Code code, std::string message) {
    return matchServiceError(code, std::move(message));
}

bool isOpenForPlay(MatchStatus status) {
    return status == MatchStatus::Open || status == MatchStatus::Matching;
}

// A seat still playing: not declined, not done, no outcome yet.
bool isInPlay(const Participant& participant) {
    return participant.matchOutcome == MatchOutcome::None &&
           participant.status != ParticipantStatus::Declined && participant.status != ParticipantStatus::Done;
}

bool isTrimmedPrintable(const std::string& text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

void addEventsForOthers(const StoredMatch& stored, const std::string& actor, MatchEventKind kind,
                        std::vector<MatchEvent>& events) {
    for (const auto& participant : stored.match.participants)
        if (participant.playerID && *participant.playerID != actor)
            events.push_back({*participant.playerID, kind, stored.match.matchID, false});
}

} // namespace

MatchRules::MatchRules(MatchStore& store, MatchRulesOptions options)
    : store_(store)
    , options_(std::move(options)) {}

double MatchRules::now() const {
    return options_.now ? options_.now() : Clock::wallTime();
}

std::string MatchRules::newIdentifier() const {
    if (options_.newIdentifier) return options_.newIdentifier();
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx",
                  static_cast<unsigned long long>(Random::shared().next64()),
                  static_cast<unsigned long long>(Random::shared().next64()));
    return text;
}

Expected<GamePlayer> MatchRules::registerPlayer(const std::string& playerID, const std::string& alias) {
    if (!isTrimmedPrintable(alias) || alias.size() > kMaximumAliasBytes)
        return refused(Code::InvalidName,
                       "A player name is 1 to 40 characters without leading or trailing spaces");
    GamePlayer player{playerID, alias, alias, false};
    auto done = store_.transaction([&]() -> Expected<void> {
        auto taken = store_.playerWithAlias(alias);
        if (!taken) return taken.error();
        if (*taken) return refused(Code::NameTaken, "The player name is taken");
        return store_.insertPlayer(player);
    });
    if (!done) return done.error();
    return player;
}

Expected<std::vector<GamePlayer>> MatchRules::loadPlayers(const std::string& asker,
                                                          const std::vector<std::string>& playerIDs) {
    auto friends = store_.friendsOf(asker);
    if (!friends) return friends.error();
    std::vector<GamePlayer> players;
    for (const auto& id : playerIDs) {
        auto found = store_.player(id);
        if (!found) return found.error();
        if (!*found) continue;
        GamePlayer player = **found;
        player.isFriend = std::find(friends->begin(), friends->end(), id) != friends->end();
        players.push_back(std::move(player));
    }
    return players;
}

Expected<std::vector<GamePlayer>> MatchRules::loadPlayerWithAlias(const std::string& asker,
                                                                  const std::string& alias) {
    auto found = store_.playerWithAlias(alias);
    if (!found) return found.error();
    if (!*found) return std::vector<GamePlayer>();
    return loadPlayers(asker, {found->value().playerID});
}

// Time-outs -------------------------------------------------------------------------------------------

bool MatchRules::applyTimeouts(StoredMatch& stored, std::vector<MatchEvent>& events) const {
    auto& match = stored.match;
    if (!isOpenForPlay(match.status)) return false;
    const double time = now();
    bool changed = false;

    // An unanswered invitation ends the match: there is nobody to play against.
    for (auto& participant : match.participants) {
        if (participant.status != ParticipantStatus::Invited) continue;
        if (time - match.creationDate <= options_.invitationExpiry) continue;
        participant.status = ParticipantStatus::Declined;
        participant.matchOutcome = MatchOutcome::Quit;
        match.status = MatchStatus::Ended;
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
    if (!late.playerID || late.status != ParticipantStatus::Active || !isInPlay(late)) return changed;
    late.matchOutcome = MatchOutcome::TimeExpired;
    late.status = ParticipantStatus::Done;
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

Expected<std::optional<StoredMatch>> MatchRules::refreshed(const std::string& matchID) {
    // Most reads find no time-out due: they write nothing, so they take no write transaction.
    auto seen = store_.match(matchID);
    if (!seen) return seen.error();
    if (!*seen) return std::optional<StoredMatch>();
    std::vector<MatchEvent> due;
    if (StoredMatch probe = **seen; !applyTimeouts(probe, due)) return std::move(*seen);
    std::optional<StoredMatch> result;
    auto done = store_.transaction([&]() -> Expected<void> {
        auto found = store_.match(matchID);
        if (!found) return found.error();
        result = std::move(*found);
        if (!result) return {};
        std::vector<MatchEvent> events;
        if (!applyTimeouts(*result, events)) return {};
        const auto version = result->match.version;
        result->match.version = version + 1;
        auto written = store_.updateMatch(*result, version);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed meanwhile");
        for (const auto& event : events)
            if (auto added = store_.addEvent(event); !added) return added.error();
        return {};
    });
    if (!done) return done.error();
    return result;
}

Expected<std::size_t> MatchRules::sweepTimeouts() {
    auto all = store_.allMatches();
    if (!all) return all.error();
    std::size_t changed = 0;
    for (const auto& stored : *all) {
        auto fresh = refreshed(stored.match.matchID);
        if (fresh && *fresh && fresh->value().match.version != stored.match.version) ++changed;
    }
    return changed;
}

// Reading ---------------------------------------------------------------------------------------------

Expected<std::vector<TurnBasedMatch>> MatchRules::matchesForPlayer(const std::string& player) {
    auto own = store_.matchesOfPlayer(player);
    if (!own) return own.error();
    std::vector<TurnBasedMatch> matches;
    for (const auto& stored : *own) {
        if (!stored.match.indexOfPlayer(player)) continue;
        if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) != stored.removedBy.end())
            continue;
        auto fresh = refreshed(stored.match.matchID);
        if (!fresh) return fresh.error();
        if (*fresh) matches.push_back(fresh->value().match);
    }
    return matches;
}

Expected<TurnBasedMatch> MatchRules::loadMatch(const std::string& player, const std::string& matchID) {
    auto fresh = refreshed(matchID);
    if (!fresh) return fresh.error();
    if (!*fresh) return refused(Code::NotFound, "No such match");
    if (!fresh->value().match.indexOfPlayer(player))
        return refused(Code::NotParticipant, "Only the match's players can read it");
    return fresh->value().match;
}

// Writing ---------------------------------------------------------------------------------------------

Expected<TurnBasedMatch> MatchRules::write(const std::string& player, const TurnBasedMatch& read,
                                           const Change& change, const std::vector<std::uint8_t>* data,
                                           Vetted* vetted) {
    // Due time-outs land first, in their own transaction, so a refused write cannot undo them.
    auto fresh = refreshed(read.matchID);
    if (!fresh) return fresh.error();
    if (vetted && data && *fresh) {
        const auto& seen = **fresh;
        // A refusal is left to the transaction, which answers the first check that fails.
        if (seen.match.version == read.version && seen.match.indexOfPlayer(player) &&
            data->size() <= options_.matchDataMaximumSize && checkPlays(seen, player, *data))
            *vetted = seen.match.version;
    }
    TurnBasedMatch result;
    auto done = store_.transaction([&]() -> Expected<void> {
        auto found = store_.match(read.matchID);
        if (!found) return found.error();
        if (!*found) return refused(Code::NotFound, "No such match");
        StoredMatch stored = std::move(**found);
        if (!stored.match.indexOfPlayer(player))
            return refused(Code::NotParticipant, "Only the match's players can change it");
        if (stored.match.version != read.version)
            return refused(Code::StaleVersion, "The match changed since it was read");
        std::vector<MatchEvent> events;
        if (auto changed = change(stored, events); !changed) return changed.error();
        stored.match.version = read.version + 1;
        auto written = store_.updateMatch(stored, read.version);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed since it was read");
        for (const auto& event : events)
            if (auto added = store_.addEvent(event); !added) return added.error();
        result = stored.match;
        return {};
    });
    if (!done) return done.error();
    return result;
}

Expected<void> MatchRules::checkData(const std::vector<std::uint8_t>& data) const {
    if (data.size() > options_.matchDataMaximumSize)
        return refused(Code::MatchDataTooLarge, "The match data is larger than the match allows");
    return {};
}

Expected<void> MatchRules::checkInTurn(const StoredMatch& stored, const std::string& player) const {
    const auto* current = stored.match.currentParticipant();
    if (!isOpenForPlay(stored.match.status) || !current || current->playerID != player ||
        current->status != ParticipantStatus::Active || !isInPlay(*current))
        return refused(Code::NotYourTurn, "It is not this player's turn");
    return {};
}

Expected<void> MatchRules::checkPlays(const StoredMatch& stored, const std::string& player,
                                      const std::vector<std::uint8_t>& data, const Vetted& vetted) const {
    if (!options_.referee || vetted == stored.match.version) return {};
    return options_.referee->checkPlays(stored.match, *stored.match.indexOfPlayer(player), data);
}

namespace {

// Out of the match before its end: the only outcomes another player's end may build a win on.
bool hasLeft(const Participant& participant) {
    return participant.matchOutcome == MatchOutcome::Quit ||
           participant.matchOutcome == MatchOutcome::TimeExpired;
}

} // namespace

Expected<void> MatchRules::checkEndOutcomes(const StoredMatch& stored, const std::string& player,
                                            const TurnBasedMatch& read,
                                            const std::vector<std::uint8_t>& data) const {
    if (!options_.referee) return {};
    const auto& participants = stored.match.participants;
    if (participants.size() != 2) return refused(Code::InvalidState, "Matches have two players");
    const std::size_t ender = *stored.match.indexOfPlayer(player);
    const std::size_t other = 1 - ender;
    const auto claimed = [&](std::size_t seat) { return read.participants[seat].matchOutcome; };
    if (claimed(0) == MatchOutcome::Tied || claimed(1) == MatchOutcome::Tied)
        return refused(Code::InvalidState, "A match of this game has no draw");
    const auto winner = options_.referee->winnerShown(stored.match, data);
    const bool enderWins = winner == ender || hasLeft(participants[other]);
    if (claimed(ender) == MatchOutcome::Won && !enderWins)
        return refused(Code::InvalidState, "The record shows no win for this player");
    // The other player's outcome is the ender's to give only as a win (conceding), or as the loss
    // of a win the record shows.
    if (participants[other].matchOutcome == MatchOutcome::None && claimed(other) != MatchOutcome::Won &&
        !(claimed(ender) == MatchOutcome::Won && enderWins))
        return refused(Code::InvalidState, "The record shows no loss for the opponent");
    return {};
}

Expected<std::size_t> MatchRules::passTurn(StoredMatch& stored, const std::vector<Participant>& next,
                                           double turnTimeout, std::vector<MatchEvent>& events) const {
    auto& match = stored.match;
    for (const auto& wanted : next) {
        std::optional<std::size_t> seat;
        if (wanted.playerID) {
            seat = match.indexOfPlayer(*wanted.playerID);
        } else {
            for (std::size_t i = 0; i < match.participants.size() && !seat; ++i)
                if (!match.participants[i].playerID) seat = i;
        }
        if (!seat || !isInPlay(match.participants[*seat]) || seat == match.currentParticipantIndex) continue;
        const double timeout = std::max(turnTimeout, options_.minimumTurnTimeout);
        match.currentParticipantIndex = seat;
        match.turnDeadline = now() + timeout;
        stored.turnTimeout = timeout;
        const auto& participant = match.participants[*seat];
        if (participant.playerID) {
            auto kind = participant.status == ParticipantStatus::Invited ? MatchEventKind::Invitation
                                                                         : MatchEventKind::Turn;
            events.push_back({*participant.playerID, kind, match.matchID, true});
        }
        return *seat;
    }
    return refused(Code::InvalidState, "None of the next participants can take the turn");
}

Expected<TurnBasedMatch> MatchRules::saveCurrentTurn(const std::string& player, const TurnBasedMatch& read,
                                                     const std::vector<std::uint8_t>& data) {
    Vetted vetted;
    return write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>&) -> Expected<void> {
            if (auto turn = checkInTurn(stored, player); !turn) return turn;
            if (auto size = checkData(data); !size) return size;
            if (auto plays = checkPlays(stored, player, data, vetted); !plays) return plays;
            stored.match.matchData = data;
            return {};
        },
        &data, &vetted);
}

Expected<TurnBasedMatch> MatchRules::endTurn(const std::string& player, const TurnBasedMatch& read,
                                             const std::vector<Participant>& nextParticipants,
                                             double turnTimeout, const std::vector<std::uint8_t>& data) {
    Vetted vetted;
    return write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>& events) -> Expected<void> {
            if (auto turn = checkInTurn(stored, player); !turn) return turn;
            if (auto size = checkData(data); !size) return size;
            if (auto plays = checkPlays(stored, player, data, vetted); !plays) return plays;
            auto seat = stored.match.indexOfPlayer(player);
            if (options_.referee)
                if (auto ends = options_.referee->checkTurnEnd(stored.match, *seat, data); !ends) return ends;
            auto passed = passTurn(stored, nextParticipants, turnTimeout, events);
            if (!passed) return passed.error();
            stored.match.participants[*seat].lastTurnDate = now();
            stored.match.matchData = data;
            return {};
        },
        &data, &vetted);
}

Expected<TurnBasedMatch> MatchRules::participantQuitInTurn(const std::string& player,
                                                           const TurnBasedMatch& read, MatchOutcome outcome,
                                                           const std::vector<Participant>& nextParticipants,
                                                           double turnTimeout,
                                                           const std::vector<std::uint8_t>& data) {
    Vetted vetted;
    return write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>& events) -> Expected<void> {
            if (auto turn = checkInTurn(stored, player); !turn) return turn;
            if (auto size = checkData(data); !size) return size;
            if (outcome == MatchOutcome::None || outcome == MatchOutcome::Won)
                return refused(Code::InvalidState, "A player who quits cannot win");
            if (auto plays = checkPlays(stored, player, data, vetted); !plays) return plays;
            auto seat = *stored.match.indexOfPlayer(player);
            auto passed = passTurn(stored, nextParticipants, turnTimeout, events);
            if (!passed) return passed.error();
            auto& own = stored.match.participants[seat];
            own.matchOutcome = outcome;
            own.status = ParticipantStatus::Done;
            own.lastTurnDate = now();
            stored.match.matchData = data;
            return {};
        },
        &data, &vetted);
}

Expected<TurnBasedMatch> MatchRules::participantQuitOutOfTurn(const std::string& player,
                                                              const TurnBasedMatch& read,
                                                              MatchOutcome outcome) {
    return write(player, read, [&](StoredMatch& stored, std::vector<MatchEvent>& events) -> Expected<void> {
        if (!isOpenForPlay(stored.match.status)) return refused(Code::InvalidState, "The match is over");
        if (outcome == MatchOutcome::None || outcome == MatchOutcome::Won)
            return refused(Code::InvalidState, "A player who quits cannot win");
        auto seat = *stored.match.indexOfPlayer(player);
        if (stored.match.currentParticipantIndex == seat)
            return refused(Code::InvalidState, "On one's own turn, quit in turn");
        auto& own = stored.match.participants[seat];
        if (!isInPlay(own)) return refused(Code::InvalidState, "The player is no longer in the match");
        own.matchOutcome = outcome;
        own.status = ParticipantStatus::Done;
        if (const auto* current = stored.match.currentParticipant(); current && current->playerID)
            events.push_back({*current->playerID, MatchEventKind::Turn, stored.match.matchID, false});
        return {};
    });
}

Expected<bool> MatchRules::checkAndPostScores(const StoredMatch& stored,
                                              const std::vector<LeaderboardScore>& scores) {
    if (scores.empty()) return false;
    const auto& match = stored.match;
    // A rating moves only after a match both players took up: an invitation is no consent to be rated.
    if (std::any_of(match.participants.begin(), match.participants.end(), [](const Participant& p) {
            return p.status == ParticipantStatus::Invited || p.status == ParticipantStatus::Declined;
        }))
        return false;
    if (stored.scoresPosted) return refused(Code::InvalidScores, "The match's scores were already posted");
    if (!options_.rating) return refused(Code::InvalidScores, "This service takes no scores");
    if (match.participants.size() != 2 || scores.size() != 2)
        return refused(Code::InvalidScores, "Scores are posted for both players of the match");
    std::map<std::string, std::int64_t> before;
    for (const auto& participant : match.participants) {
        if (!participant.playerID) return refused(Code::InvalidScores, "A seat has no player");
        auto stored = store_.score(options_.eloLeaderboardID, *participant.playerID);
        if (!stored) return stored.error();
        before[*participant.playerID] = stored->value_or(options_.defaultRating);
    }
    std::map<std::string, std::int64_t> after;
    for (const auto& score : scores) {
        if (score.leaderboardID != options_.eloLeaderboardID)
            return refused(Code::InvalidScores, "Scores go to the rating leaderboard only");
        if (!before.contains(score.playerID) || after.contains(score.playerID))
            return refused(Code::InvalidScores, "Scores are posted once for each player of the match");
        after[score.playerID] = score.value;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& own = match.participants[i];
        const auto& opponent = match.participants[1 - i];
        const bool won = own.matchOutcome == MatchOutcome::Won;
        const auto expected = options_.rating(before[*own.playerID], before[*opponent.playerID], won);
        if (after[*own.playerID] != expected)
            return refused(Code::InvalidScores, "The scores do not follow from the outcome");
    }
    for (const auto& [playerID, value] : after)
        if (auto set = store_.setScore(options_.eloLeaderboardID, playerID, value); !set) return set.error();
    return true;
}

Expected<TurnBasedMatch> MatchRules::endMatchInTurn(const std::string& player, const TurnBasedMatch& read,
                                                    const std::vector<std::uint8_t>& data,
                                                    const std::vector<LeaderboardScore>& scores) {
    return write(player, read, [&](StoredMatch& stored, std::vector<MatchEvent>& events) -> Expected<void> {
        if (auto turn = checkInTurn(stored, player); !turn) return turn;
        if (auto size = checkData(data); !size) return size;
        auto& participants = stored.match.participants;
        if (read.participants.size() != participants.size())
            return refused(Code::InvalidState, "The match's participants differ");
        int winners = 0;
        for (std::size_t i = 0; i < participants.size(); ++i) {
            const auto outcome = read.participants[i].matchOutcome;
            if (outcome == MatchOutcome::None)
                return refused(Code::InvalidState, "Every participant needs an outcome");
            if (participants[i].matchOutcome != MatchOutcome::None && participants[i].matchOutcome != outcome)
                return refused(Code::InvalidState, "An outcome already given cannot change");
            if (outcome == MatchOutcome::Won) ++winners;
        }
        if (winners > 1) return refused(Code::InvalidState, "A match has at most one winner");
        if (auto plays = checkPlays(stored, player, data); !plays) return plays;
        if (auto outcomes = checkEndOutcomes(stored, player, read, data); !outcomes) return outcomes;
        for (std::size_t i = 0; i < participants.size(); ++i) {
            participants[i].matchOutcome = read.participants[i].matchOutcome;
            if (participants[i].status == ParticipantStatus::Active)
                participants[i].status = ParticipantStatus::Done;
        }
        auto posted = checkAndPostScores(stored, scores);
        if (!posted) return posted.error();
        stored.scoresPosted = stored.scoresPosted || *posted;
        stored.match.status = MatchStatus::Ended;
        stored.match.participants[*stored.match.indexOfPlayer(player)].lastTurnDate = now();
        stored.match.currentParticipantIndex.reset();
        stored.match.turnDeadline.reset();
        stored.match.matchData = data;
        addEventsForOthers(stored, player, MatchEventKind::Ended, events);
        return {};
    });
}

Expected<TurnBasedMatch> MatchRules::acceptInvite(const std::string& player, const TurnBasedMatch& read) {
    return write(player, read, [&](StoredMatch& stored, std::vector<MatchEvent>& events) -> Expected<void> {
        auto& own = stored.match.participants[*stored.match.indexOfPlayer(player)];
        if (own.status != ParticipantStatus::Invited || !isOpenForPlay(stored.match.status))
            return refused(Code::InvalidState, "There is no invitation to accept");
        own.status = ParticipantStatus::Active;
        stored.match.status = MatchStatus::Open;
        addEventsForOthers(stored, player, MatchEventKind::Turn, events);
        return {};
    });
}

Expected<TurnBasedMatch> MatchRules::declineInvite(const std::string& player, const TurnBasedMatch& read) {
    return write(player, read, [&](StoredMatch& stored, std::vector<MatchEvent>& events) -> Expected<void> {
        auto& own = stored.match.participants[*stored.match.indexOfPlayer(player)];
        if (own.status != ParticipantStatus::Invited || !isOpenForPlay(stored.match.status))
            return refused(Code::InvalidState, "There is no invitation to decline");
        own.status = ParticipantStatus::Declined;
        own.matchOutcome = MatchOutcome::Quit;
        // Two seats: without the invited player nobody is left to play against.
        stored.match.status = MatchStatus::Ended;
        stored.match.currentParticipantIndex.reset();
        stored.match.turnDeadline.reset();
        addEventsForOthers(stored, player, MatchEventKind::Ended, events);
        return {};
    });
}

Expected<void> MatchRules::remove(const std::string& player, const std::string& matchID) {
    auto fresh = refreshed(matchID);
    if (!fresh) return fresh.error();
    return store_.transaction([&]() -> Expected<void> {
        auto found = store_.match(matchID);
        if (!found) return found.error();
        if (!*found) return refused(Code::NotFound, "No such match");
        StoredMatch stored = std::move(**found);
        auto seat = stored.match.indexOfPlayer(player);
        if (!seat) return refused(Code::NotParticipant, "Only the match's players can remove it");
        if (stored.match.status != MatchStatus::Ended && isInPlay(stored.match.participants[*seat]))
            return refused(Code::InvalidState, "An unfinished match is quit before it is removed");
        if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) == stored.removedBy.end())
            stored.removedBy.push_back(player);
        const bool everyoneRemoved = std::all_of(
            stored.match.participants.begin(), stored.match.participants.end(), [&](const auto& p) {
                return !p.playerID || std::find(stored.removedBy.begin(), stored.removedBy.end(),
                                                *p.playerID) != stored.removedBy.end();
            });
        if (everyoneRemoved) return store_.deleteMatch(matchID);
        const auto version = stored.match.version;
        stored.match.version = version + 1;
        auto written = store_.updateMatch(stored, version);
        if (!written) return written.error();
        if (!*written) return refused(Code::StaleVersion, "The match changed meanwhile");
        return {};
    });
}

// New matches -----------------------------------------------------------------------------------------

Expected<TurnBasedMatch> MatchRules::findMatch(const std::string& player, const MatchRequest& request) {
    if (request.minPlayers != 2 || request.maxPlayers != 2)
        return refused(Code::InvalidState, "Matches have two players");
    if (!request.playersToInvite.empty()) return createMatch(player, request);

    // Join the oldest match of the group that waits for an opponent.
    auto waiting = store_.waitingMatchIDs(request.playerGroup, player, kWaitingMatchesTried);
    if (!waiting) return waiting.error();
    for (const auto& candidateID : *waiting) {
        TurnBasedMatch joined;
        auto done = store_.transaction([&]() -> Expected<void> {
            auto found = store_.match(candidateID);
            if (!found) return found.error();
            if (!*found || found->value().match.status != MatchStatus::Matching ||
                found->value().playerGroup != request.playerGroup ||
                found->value().match.indexOfPlayer(player))
                return {};
            if (auto allowed = checkRoomForMatch(player, request); !allowed) return allowed;
            StoredMatch stored = std::move(**found);
            for (auto& seat : stored.match.participants) {
                if (seat.playerID) continue;
                seat.playerID = player;
                seat.status = ParticipantStatus::Active;
                break;
            }
            stored.match.status = MatchStatus::Open;
            const auto version = stored.match.version;
            stored.match.version = version + 1;
            auto written = store_.updateMatch(stored, version);
            if (!written) return written.error();
            if (!*written) return {};
            const auto* current = stored.match.currentParticipant();
            for (const auto& other : stored.match.participants)
                if (other.playerID && *other.playerID != player)
                    if (auto added =
                            store_.addEvent({*other.playerID, MatchEventKind::Turn, stored.match.matchID,
                                             current && current->playerID == other.playerID});
                        !added)
                        return added.error();
            joined = stored.match;
            return {};
        });
        if (!done) return done.error();
        if (!joined.matchID.empty()) return joined;
    }
    return createMatch(player, request);
}

Expected<void> MatchRules::checkRoomForMatch(const std::string& player, const MatchRequest& request) {
    auto own = store_.matchesOfPlayer(player);
    if (!own) return own.error();
    std::size_t open = 0;
    std::size_t invitations = 0;
    for (const auto& stored : *own) {
        const auto& match = stored.match;
        const auto seat = match.indexOfPlayer(player);
        if (!seat || !isOpenForPlay(match.status) || !isInPlay(match.participants[*seat])) continue;
        ++open;
        const bool invitedOther =
            std::any_of(match.participants.begin(), match.participants.end(),
                        [](const auto& p) { return p.status == ParticipantStatus::Invited; });
        if (invitedOther && match.participants[*seat].status != ParticipantStatus::Invited) ++invitations;
    }
    if (open >= options_.maximumOpenMatches)
        return refused(Code::TooManyMatches,
                       "This player already has " + std::to_string(open) +
                           " unfinished matches; finish or quit one before starting another");
    if (!request.playersToInvite.empty() && invitations >= options_.maximumPendingInvitations)
        return refused(Code::TooManyMatches,
                       "This player already has " + std::to_string(invitations) +
                           " invitations waiting for an answer; wait for one or quit it first");
    return {};
}

Expected<TurnBasedMatch> MatchRules::createMatch(const std::string& player, const MatchRequest& request) {
    StoredMatch stored;
    stored.playerGroup = request.playerGroup;
    auto& match = stored.match;
    match.matchID = newIdentifier();
    match.creationDate = now();
    match.matchDataMaximumSize = options_.matchDataMaximumSize;
    match.version = 1;
    match.currentParticipantIndex = 0;
    match.participants.push_back({player, ParticipantStatus::Active, MatchOutcome::None, match.creationDate});
    if (request.playersToInvite.empty()) {
        match.status = MatchStatus::Matching;
        match.participants.push_back(
            {std::nullopt, ParticipantStatus::Matching, MatchOutcome::None, std::nullopt});
    } else {
        const auto& invitee = request.playersToInvite.front();
        if (request.playersToInvite.size() != 1 || invitee == player)
            return refused(Code::InvalidState, "A match invites one other player");
        auto found = store_.player(invitee);
        if (!found) return found.error();
        if (!*found) return refused(Code::NotFound, "No such player");
        match.status = MatchStatus::Open;
        match.participants.push_back({invitee, ParticipantStatus::Invited, MatchOutcome::None, std::nullopt});
    }
    auto inserted = store_.transaction([&]() -> Expected<void> {
        if (auto allowed = checkRoomForMatch(player, request); !allowed) return allowed;
        return store_.insertMatch(stored);
    });
    if (!inserted) return inserted.error();
    return match;
}

// Scores and friends ----------------------------------------------------------------------------------

Expected<std::vector<LeaderboardScore>> MatchRules::loadScores(const std::string& asker,
                                                               const LeaderboardQuery& query) {
    auto all = store_.scores(query.leaderboardID);
    if (!all) return all.error();
    std::vector<std::string> wanted = query.playerIDs;
    if (wanted.empty() && query.playerScope == LeaderboardPlayerScope::FriendsOnly) {
        auto friends = store_.friendsOf(asker);
        if (!friends) return friends.error();
        wanted = *friends;
        wanted.push_back(asker);
    }
    std::vector<LeaderboardScore> scores;
    for (const auto& score : *all)
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), score.playerID) != wanted.end())
            scores.push_back(score);
    for (std::size_t i = 0; i < scores.size(); ++i)
        scores[i].rank = i + 1;
    return scores;
}

Expected<void> MatchRules::sendFriendRequest(const std::string& sender,
                                             const std::vector<std::string>& recipients,
                                             const std::string& message) {
    if (recipients.empty()) return refused(Code::InvalidState, "A friend request needs a recipient");
    if (message.size() > kMaximumMessageBytes) return refused(Code::InvalidState, "The message is too long");
    auto from = store_.player(sender);
    if (!from) return from.error();
    if (!*from) return refused(Code::NotAuthenticated, "Unknown sender");
    return store_.transaction([&]() -> Expected<void> {
        for (const auto& recipient : recipients) {
            auto to = store_.player(recipient);
            if (!to) return to.error();
            if (!*to || recipient == sender) return refused(Code::NotFound, "No such player");
            if (auto added = store_.addFriendRequest({sender, from->value().alias, recipient, message});
                !added)
                return added;
        }
        return {};
    });
}

Expected<std::vector<FriendRequest>> MatchRules::friendRequests(const std::string& recipient) {
    return store_.friendRequestsFor(recipient);
}

Expected<void> MatchRules::acceptFriendRequest(const std::string& recipient, const std::string& senderID) {
    return store_.transaction([&]() -> Expected<void> {
        auto requests = store_.friendRequestsFor(recipient);
        if (!requests) return requests.error();
        bool found = std::any_of(requests->begin(), requests->end(),
                                 [&](const FriendRequest& request) { return request.senderID == senderID; });
        if (!found) return refused(Code::NotFound, "No such friend request");
        if (auto added = store_.addFriendship(recipient, senderID); !added) return added;
        if (auto told = addFriendshipEvents(recipient, senderID); !told) return told;
        return store_.deleteFriendRequest(senderID, recipient);
    });
}

// A friendship changes what both players are offered in the matches they share (a rematch), so each
// hears of it through those matches, like of any other change made elsewhere.
Expected<void> MatchRules::addFriendshipEvents(const std::string& a, const std::string& b) {
    auto matches = store_.matchesOfPlayer(a);
    if (!matches) return matches.error();
    for (const auto& stored : *matches) {
        if (!stored.match.indexOfPlayer(b)) continue;
        for (const auto& player : {a, b}) {
            if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) != stored.removedBy.end())
                continue;
            if (auto added = store_.addEvent({player, MatchEventKind::Turn, stored.match.matchID, false});
                !added)
                return added;
        }
    }
    return {};
}

} // namespace kit
