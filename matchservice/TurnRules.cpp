/*
 * Applies the rules of turn-based play: saving a turn, ending it, quitting in or out of turn, and
 * ending the match. Each in-turn action goes through `writeTurn`, which hands `access_.write` a
 * change that runs `checkTurnWrite`, then the action's own change, and then stores the new match
 * data. Events for other players go into the `events` list passed in, and times come from
 * `now(options_)`. A referee in `options_` is optional; when one is present, turn ends and the
 * outcomes of two-player ends are checked against it.
 */
#include "matchservice/TurnRules.h"

#include "matchservice/MatchRulesSupport.h"

#include <algorithm>

namespace velmora::matchservice {

using namespace matchrules;

namespace {

// Out of the match before its end: the only outcomes another player's end may build a win on.
bool hasLeft(const kit::Participant& participant) {
    return participant.matchOutcome == kit::MatchOutcome::Quit ||
           participant.matchOutcome == kit::MatchOutcome::TimeExpired;
}

// What a quit leaves as the quitter's outcome. A game without draws has no better end for the one
// who leaves than a loss, and the loss is recorded as a quit: the opponent's end, and its game, build
// their win on that. A quit naming a win, a draw or no outcome is refused.
kit::Expected<kit::MatchOutcome> quitOutcome(kit::MatchOutcome claimed) {
    // Quit, Lost and TimeExpired all become Quit. For example, a claimed Lost is stored as Quit,
    // so `hasLeft` later lets the opponent's end claim the win.
    switch (claimed) {
    case kit::MatchOutcome::Quit:
    case kit::MatchOutcome::Lost:
    case kit::MatchOutcome::TimeExpired:
        return kit::MatchOutcome::Quit;
    case kit::MatchOutcome::None:
    case kit::MatchOutcome::Won:
    case kit::MatchOutcome::Tied:
        break;
    }
    return refused(Code::InvalidState, "A player who quits loses the match");
}

// Once every other player has left, the one still in play has won and is to end the match: a
// time-out on that turn would mark the winner as the one who ran out of time.
void liftDeadlineOfTheLastInPlay(kit::TurnBasedMatch& match) {
    // For example, with three seats where two have quit and the third is current, the deadline is
    // cleared. If the one still in play is not the current participant, the deadline is kept.
    const auto inPlay = std::count_if(match.participants.begin(), match.participants.end(), isInPlay);
    const auto* current = match.currentParticipant();
    if (inPlay == 1 && current && isInPlay(*current)) match.turnDeadline.reset();
}

} // namespace

kit::Expected<void> TurnRules::checkData(const std::vector<std::uint8_t>& data) const {
    // Data exactly `matchDataMaximumSize` bytes long is accepted.
    if (data.size() > options_.matchDataMaximumSize)
        return refused(Code::MatchDataTooLarge, "The match data is larger than the match allows");
    return {};
}

kit::Expected<void> TurnRules::checkInTurn(const StoredMatch& stored, const std::string& player) const {
    const auto* current = stored.match.currentParticipant();
    // Every condition refuses with the same code, so a match that is not open, a turn held by
    // someone else, and an inactive or departed player all read as "not your turn".
    if (!isOpenForPlay(stored.match.status) || !current || current->playerID != player ||
        current->status != kit::ParticipantStatus::Active || !isInPlay(*current))
        return refused(Code::NotYourTurn, "It is not this player's turn");
    return {};
}

kit::Expected<void> TurnRules::checkEndOutcomes(const StoredMatch& stored, const std::string& player,
                                                const kit::TurnBasedMatch& read,
                                                const std::vector<std::uint8_t>& data) const {
    // Without a referee, only `checkEndClaims` limits the outcomes.
    if (!options_.referee) return {};
    const auto& participants = stored.match.participants;
    if (participants.size() != 2) return refused(Code::InvalidState, "Matches have two players");
    // The dereference relies on `checkInTurn` having already found the player as the current
    // participant. With exactly two seats, `1 - ender` is the other one.
    const std::size_t ender = *stored.match.indexOfPlayer(player);
    const std::size_t other = 1 - ender;
    const auto claimed = [&](std::size_t seat) { return read.participants[seat].matchOutcome; };
    if (claimed(0) == kit::MatchOutcome::Tied || claimed(1) == kit::MatchOutcome::Tied)
        return refused(Code::InvalidState, "A match of this game has no draw");
    const auto winner = options_.referee->winnerShown(stored.match, data);
    // For example, if the ender is seat 0 and the referee shows seat 1 winning, but seat 1 had
    // quit, the ender still wins.
    const bool enderWins = winner == ender || hasLeft(participants[other]);
    if (claimed(ender) == kit::MatchOutcome::Won && !enderWins)
        return refused(Code::InvalidState, "The record shows no win for this player");
    // The other player's outcome is the ender's to give only as a win (conceding), or as the loss
    // of a win the record shows.
    if (participants[other].matchOutcome == kit::MatchOutcome::None &&
        claimed(other) != kit::MatchOutcome::Won && !(claimed(ender) == kit::MatchOutcome::Won && enderWins))
        return refused(Code::InvalidState, "The record shows no loss for the opponent");
    return {};
}

kit::Expected<std::size_t> TurnRules::passTurn(StoredMatch& stored, const std::vector<kit::Participant>& next,
                                               double turnTimeout, std::vector<MatchEvent>& events) const {
    auto& match = stored.match;
    for (const auto& wanted : next) {
        std::optional<std::size_t> seat;
        // A wanted participant without a player id takes the first seat that has no player.
        if (wanted.playerID) {
            seat = match.indexOfPlayer(*wanted.playerID);
        } else {
            for (std::size_t i = 0; i < match.participants.size() && !seat; ++i)
                if (!match.participants[i].playerID) seat = i;
        }
        // Seats that cannot be found, players out of play, and the current seat are skipped. The
        // first eligible participant in `next` takes the turn, whatever its position in the list.
        if (!seat || !isInPlay(match.participants[*seat]) || seat == match.currentParticipantIndex) continue;
        // The timeout is floored by the options. For example, a requested 0 with a minimum of 60
        // gives a deadline 60 after now, and 60 is kept as the match's turn timeout.
        const double timeout = std::max(turnTimeout, options_.minimumTurnTimeout);
        match.currentParticipantIndex = seat;
        match.turnDeadline = now(options_) + timeout;
        stored.turnTimeout = timeout;
        const auto& participant = match.participants[*seat];
        if (participant.playerID) {
            auto kind = participant.status == kit::ParticipantStatus::Invited ? MatchEventKind::Invitation
                                                                              : MatchEventKind::Turn;
            // An invited participant is told of an invitation, and any other of a turn.
            events.push_back({*participant.playerID, kind, match.matchID, true});
        }
        return *seat;
    }
    // Reached only when no participant in `next` qualified, including when `next` is empty.
    return refused(Code::InvalidState, "None of the next participants can take the turn");
}

kit::Expected<void> TurnRules::checkTurnWrite(const StoredMatch& stored, const std::string& player,
                                              const std::vector<std::uint8_t>& data, const Claims& claims,
                                              const Vetted& vetted) const {
    // Order matters: a player not in turn is refused before their data size is looked at, and the
    // action's claims run before `access_.checkPlays`.
    if (auto turn = checkInTurn(stored, player); !turn) return turn;
    if (auto size = checkData(data); !size) return size;
    if (claims)
        if (auto claimed = claims(stored); !claimed) return claimed;
    return access_.checkPlays(stored, player, data, vetted);
}

kit::Expected<kit::TurnBasedMatch> TurnRules::writeTurn(const std::string& player,
                                                        const kit::TurnBasedMatch& read,
                                                        const std::vector<std::uint8_t>& data,
                                                        const Claims& claims,
                                                        const MatchAccess::Change& change) {
    // Shared between `checkTurnWrite`, inside the change, and the Vetting given to `write`.
    Vetted vetted;
    return access_.write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope& scope) -> kit::Expected<void> {
            if (auto checked = checkTurnWrite(stored, player, data, claims, vetted); !checked) return checked;
            if (auto changed = change(stored, events, scope); !changed) return changed;
            // The data is stored only after the checks and the action's change have succeeded.
            stored.match.matchData = data;
            return {};
        },
        MatchAccess::Vetting{data, vetted});
}

kit::Expected<kit::TurnBasedMatch> TurnRules::saveCurrentTurn(const std::string& player,
                                                              const kit::TurnBasedMatch& read,
                                                              const std::vector<std::uint8_t>& data) {
    // Saving checks the turn and the data but changes nothing else; the turn stays with the
    // player.
    return writeTurn(
        player, read, data, {},
        [](StoredMatch&, std::vector<MatchEvent>&, WriteScope&) -> kit::Expected<void> { return {}; });
}

kit::Expected<kit::TurnBasedMatch> TurnRules::endTurn(const std::string& player,
                                                      const kit::TurnBasedMatch& read,
                                                      const std::vector<kit::Participant>& nextParticipants,
                                                      double turnTimeout,
                                                      const std::vector<std::uint8_t>& data) {
    return writeTurn(
        player, read, data, {},
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> kit::Expected<void> {
            auto seat = stored.match.indexOfPlayer(player);
            // The referee's check runs before the turn moves, so a refused end leaves the turn
            // with the player.
            if (options_.referee)
                if (auto ends = options_.referee->checkTurnEnd(stored.match, *seat, data); !ends) return ends;
            auto passed = passTurn(stored, nextParticipants, turnTimeout, events);
            if (!passed) return passed.error();
            // `*seat` is safe to use because `checkInTurn` already placed the player in the match.
            stored.match.participants[*seat].lastTurnDate = now(options_);
            return {};
        });
}

kit::Expected<kit::TurnBasedMatch>
TurnRules::participantQuitInTurn(const std::string& player, const kit::TurnBasedMatch& read,
                                 kit::MatchOutcome outcome,
                                 const std::vector<kit::Participant>& nextParticipants, double turnTimeout,
                                 const std::vector<std::uint8_t>& data) {
    // A refused outcome is surfaced through the claims, so it is reported only after the turn and
    // size checks. `*left` inside the change is reached only once the claims have passed.
    const auto left = quitOutcome(outcome);
    return writeTurn(
        player, read, data, [&](const StoredMatch&) { return left ? kit::Expected<void>() : left.error(); },
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> kit::Expected<void> {
            auto seat = *stored.match.indexOfPlayer(player);
            // The quitter is current, so `passTurn` skips their seat. The deadline is lifted only
            // after the quitter is marked Done, so the in-play count leaves them out.
            auto passed = passTurn(stored, nextParticipants, turnTimeout, events);
            if (!passed) return passed.error();
            auto& own = stored.match.participants[seat];
            own.matchOutcome = *left;
            own.status = kit::ParticipantStatus::Done;
            own.lastTurnDate = now(options_);
            liftDeadlineOfTheLastInPlay(stored.match);
            return {};
        });
}

kit::Expected<kit::TurnBasedMatch> TurnRules::participantQuitOutOfTurn(const std::string& player,
                                                                       const kit::TurnBasedMatch& read,
                                                                       kit::MatchOutcome outcome) {
    // This goes straight through `access_.write` rather than `writeTurn`, so it does no turn check
    // and writes no match data.
    return access_.write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> kit::Expected<void> {
            if (!isOpenForPlay(stored.match.status)) return refused(Code::InvalidState, "The match is over");
            const auto left = quitOutcome(outcome);
            if (!left) return left.error();
            auto seat = *stored.match.indexOfPlayer(player);
            // A player holding the turn must use the in-turn quit, which also passes the turn on.
            if (stored.match.currentParticipantIndex == seat)
                return refused(Code::InvalidState, "On one's own turn, quit in turn");
            auto& own = stored.match.participants[seat];
            if (!isInPlay(own)) return refused(Code::InvalidState, "The player is no longer in the match");
            own.matchOutcome = *left;
            own.status = kit::ParticipantStatus::Done;
            liftDeadlineOfTheLastInPlay(stored.match);
            // The current player is told of the change with the last flag false, unlike the events
            // that hand over a turn.
            if (const auto* current = stored.match.currentParticipant(); current && current->playerID)
                events.push_back({*current->playerID, MatchEventKind::Turn, stored.match.matchID, false});
            return {};
        });
}

kit::Expected<void> TurnRules::checkEndClaims(const StoredMatch& stored,
                                              const kit::TurnBasedMatch& read) const {
    const auto& participants = stored.match.participants;
    // For example, if seat 1 already has Quit and `read` gives it Lost, the claim is refused; so
    // are a None for any seat and two Won outcomes.
    if (read.participants.size() != participants.size())
        return refused(Code::InvalidState, "The match's participants differ");
    int winners = 0;
    for (std::size_t i = 0; i < participants.size(); ++i) {
        const auto outcome = read.participants[i].matchOutcome;
        if (outcome == kit::MatchOutcome::None)
            return refused(Code::InvalidState, "Every participant needs an outcome");
        if (participants[i].matchOutcome != kit::MatchOutcome::None &&
            participants[i].matchOutcome != outcome)
            return refused(Code::InvalidState, "An outcome already given cannot change");
        if (outcome == kit::MatchOutcome::Won) ++winners;
    }
    if (winners > 1) return refused(Code::InvalidState, "A match has at most one winner");
    return {};
}

kit::Expected<kit::TurnBasedMatch>
TurnRules::endMatchInTurn(const std::string& player, const kit::TurnBasedMatch& read,
                          const std::vector<std::uint8_t>& data,
                          const std::vector<kit::LeaderboardScore>& scores) {
    return writeTurn(
        player, read, data, [&](const StoredMatch& stored) { return checkEndClaims(stored, read); },
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope& scope) -> kit::Expected<void> {
            // Runs inside the change, after `checkEndClaims` has passed as the claims.
            if (auto outcomes = checkEndOutcomes(stored, player, read, data); !outcomes) return outcomes;
            auto& participants = stored.match.participants;
            for (std::size_t i = 0; i < participants.size(); ++i) {
                participants[i].matchOutcome = read.participants[i].matchOutcome;
                // Only Active participants become Done; those already Done or Invited keep their
                // status.
                if (participants[i].status == kit::ParticipantStatus::Active)
                    participants[i].status = kit::ParticipantStatus::Done;
            }
            auto posted = ratings_.checkAndPostScores(scope.scores(), stored, scores);
            if (!posted) return posted.error();
            // Once scores have been posted, this stays true even when a later call posts none.
            stored.scoresPosted = stored.scoresPosted || *posted;
            stored.match.status = kit::MatchStatus::Ended;
            stored.match.participants[*stored.match.indexOfPlayer(player)].lastTurnDate = now(options_);
            // With no current participant and no deadline, no turn time-out can fall on the ended
            // match.
            stored.match.currentParticipantIndex.reset();
            stored.match.turnDeadline.reset();
            addEventsForOthers(stored, player, MatchEventKind::Ended, events);
            return {};
        });
}

} // namespace velmora::matchservice
