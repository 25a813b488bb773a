// Turn order and a match's end: saving and passing the turn, quitting in and out of turn, and the
// outcomes (and scores) a match's end may carry, checked by the referee when there is one.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchAccess.h"
#include "matchservice/MatchRulesOptions.h"
#include "matchservice/RatingRules.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora::matchservice {

class TurnRules {
public:
    TurnRules(const MatchRulesOptions& options, MatchAccess& access, RatingRules& ratings)
        : options_(options)
        , access_(access)
        , ratings_(ratings) {}

    // Writes carry the match as the player read it (its version).
    kit::Expected<kit::TurnBasedMatch> saveCurrentTurn(const std::string& player,
                                                       const kit::TurnBasedMatch& read,
                                                       const std::vector<std::uint8_t>& data);
    kit::Expected<kit::TurnBasedMatch> endTurn(const std::string& player, const kit::TurnBasedMatch& read,
                                               const std::vector<kit::Participant>& nextParticipants,
                                               double turnTimeout, const std::vector<std::uint8_t>& data);
    // A quit is a loss, stored as Quit whichever loss it names (Quit, Lost, TimeExpired); one naming a
    // win, a draw or no outcome is refused. A quit that leaves the match data as stored needs no board;
    // one that leaves a single player in play lifts that player's turn time-out (the winner's to end).
    kit::Expected<kit::TurnBasedMatch>
    participantQuitInTurn(const std::string& player, const kit::TurnBasedMatch& read,
                          kit::MatchOutcome outcome, const std::vector<kit::Participant>& nextParticipants,
                          double turnTimeout, const std::vector<std::uint8_t>& data);
    kit::Expected<kit::TurnBasedMatch> participantQuitOutOfTurn(const std::string& player,
                                                                const kit::TurnBasedMatch& read,
                                                                kit::MatchOutcome outcome);
    // The participants' outcomes are taken from `read`; outcomes already stored cannot change. With a
    // referee, a win needs the record (or an opponent already out); the ender may always concede. A
    // match that a participant never accepted ends without scores.
    kit::Expected<kit::TurnBasedMatch> endMatchInTurn(const std::string& player,
                                                      const kit::TurnBasedMatch& read,
                                                      const std::vector<std::uint8_t>& data,
                                                      const std::vector<kit::LeaderboardScore>& scores);

private:
    using Vetted = MatchAccess::Vetted;
    // What a rule claims beyond its turn and its data (a quit's outcome, an end's outcomes).
    using Claims = std::function<kit::Expected<void>(const StoredMatch&)>;

    // A write of the player's turn that stores `data`: checkTurnWrite, then `change`. The referee
    // looks at the data before the transaction when the match is still the version read.
    kit::Expected<kit::TurnBasedMatch> writeTurn(const std::string& player, const kit::TurnBasedMatch& read,
                                                 const std::vector<std::uint8_t>& data, const Claims& claims,
                                                 const MatchAccess::Change& change);
    // What every turn write checks first, after MatchAccess::write's participant and version, and in
    // this order, which decides the refusal a write answers: the turn is the player's, the data fits,
    // the rule's claims hold, the referee finds the plays legal.
    kit::Expected<void> checkTurnWrite(const StoredMatch& stored, const std::string& player,
                                       const std::vector<std::uint8_t>& data, const Claims& claims,
                                       const Vetted& vetted) const;
    kit::Expected<void> checkData(const std::vector<std::uint8_t>& data) const;
    kit::Expected<void> checkInTurn(const StoredMatch& stored, const std::string& player) const;
    // The outcomes an end gives: one for every participant, none changed, at most one winner.
    kit::Expected<void> checkEndClaims(const StoredMatch& stored, const kit::TurnBasedMatch& read) const;
    kit::Expected<void> checkEndOutcomes(const StoredMatch& stored, const std::string& player,
                                         const kit::TurnBasedMatch& read,
                                         const std::vector<std::uint8_t>& data) const;
    kit::Expected<std::size_t> passTurn(StoredMatch& stored, const std::vector<kit::Participant>& next,
                                        double turnTimeout, std::vector<MatchEvent>& events) const;

    const MatchRulesOptions& options_;
    MatchAccess& access_;
    RatingRules& ratings_;
};

} // namespace velmora::matchservice
