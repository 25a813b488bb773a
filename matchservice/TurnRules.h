// Turn order and a match's end: saving and passing the turn, quitting in and out of turn, and the
// outcomes (and scores) a match's end may carry, checked by the referee when there is one.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchAccess.h"
#include "matchservice/MatchRulesOptions.h"
#include "matchservice/RatingRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class TurnRules {
public:
    TurnRules(const MatchRulesOptions& options, MatchAccess& access, RatingRules& ratings)
        : options_(options)
        , access_(access)
        , ratings_(ratings) {}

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
    Expected<TurnBasedMatch> endMatchInTurn(const std::string& player, const TurnBasedMatch& read,
                                            const std::vector<std::uint8_t>& data,
                                            const std::vector<LeaderboardScore>& scores);

private:
    using Vetted = MatchAccess::Vetted;

    Expected<void> checkData(const std::vector<std::uint8_t>& data) const;
    Expected<void> checkInTurn(const StoredMatch& stored, const std::string& player) const;
    Expected<void> checkEndOutcomes(const StoredMatch& stored, const std::string& player,
                                    const TurnBasedMatch& read, const std::vector<std::uint8_t>& data) const;
    Expected<std::size_t> passTurn(StoredMatch& stored, const std::vector<Participant>& next,
                                   double turnTimeout, std::vector<MatchEvent>& events) const;

    const MatchRulesOptions& options_;
    MatchAccess& access_;
    RatingRules& ratings_;
};

} // namespace kit
