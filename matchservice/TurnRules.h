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

namespace velmora::matchservice {

class TurnRules {
public:
    TurnRules(const MatchRulesOptions& options, MatchAccess& access, RatingRules& ratings)
        : options_(options)
        , access_(access)
        , ratings_(ratings) {}

    kit::Expected<kit::TurnBasedMatch> saveCurrentTurn(const std::string& player,
                                                       const kit::TurnBasedMatch& read,
                                                       const std::vector<std::uint8_t>& data);
    kit::Expected<kit::TurnBasedMatch> endTurn(const std::string& player, const kit::TurnBasedMatch& read,
                                               const std::vector<kit::Participant>& nextParticipants,
                                               double turnTimeout, const std::vector<std::uint8_t>& data);
    kit::Expected<kit::TurnBasedMatch>
    participantQuitInTurn(const std::string& player, const kit::TurnBasedMatch& read,
                          kit::MatchOutcome outcome, const std::vector<kit::Participant>& nextParticipants,
                          double turnTimeout, const std::vector<std::uint8_t>& data);
    kit::Expected<kit::TurnBasedMatch> participantQuitOutOfTurn(const std::string& player,
                                                                const kit::TurnBasedMatch& read,
                                                                kit::MatchOutcome outcome);
    kit::Expected<kit::TurnBasedMatch> endMatchInTurn(const std::string& player,
                                                      const kit::TurnBasedMatch& read,
                                                      const std::vector<std::uint8_t>& data,
                                                      const std::vector<kit::LeaderboardScore>& scores);

private:
    using Vetted = MatchAccess::Vetted;

    kit::Expected<void> checkData(const std::vector<std::uint8_t>& data) const;
    kit::Expected<void> checkInTurn(const StoredMatch& stored, const std::string& player) const;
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
