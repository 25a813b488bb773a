// A turn-based match as the service hands it out: participants in seat order, statuses, outcomes,
// the current seat, the match data and the version every write must carry back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// The numbers are the ones stored and exchanged; never renumber them.
enum class MatchStatus : int { Unknown = 0, Open = 1, Ended = 2, Matching = 3 };
enum class ParticipantStatus : int {
    Unknown = 0,
    Invited = 1,
    Declined = 2,
    Matching = 3,
    Active = 4,
    Done = 5
};
enum class MatchOutcome : int { None = 0, Quit = 1, Won = 2, Lost = 3, Tied = 4, TimeExpired = 5 };

struct Participant {
    // Empty while the seat waits for an automatic opponent.
    std::optional<std::string> playerID;
    ParticipantStatus status = ParticipantStatus::Unknown;
    MatchOutcome matchOutcome = MatchOutcome::None;
    // Seconds since 1970; empty before the participant's first turn.
    std::optional<double> lastTurnDate;
    // Told in match listings only, so a list sees a new photo without reading the players again:
    // empty when the player has none; none when not told.
    std::optional<std::string> photoVersion = {};

    bool operator==(const Participant&) const = default;
};

struct TurnBasedMatch {
    std::string matchID;
    double creationDate = 0;
    MatchStatus status = MatchStatus::Unknown;
    // Seat order is fixed from creation: the creator is seat 0.
    std::vector<Participant> participants;
    std::optional<std::size_t> currentParticipantIndex;
    // When the current participant's turn runs out (seconds since 1970).
    std::optional<double> turnDeadline;
    std::vector<std::uint8_t> matchData;
    std::size_t matchDataMaximumSize = 0;
    // Raised by every accepted write; a write carrying an older version is refused.
    std::int64_t version = 0;

    const Participant* currentParticipant() const {
        return currentParticipantIndex && *currentParticipantIndex < participants.size()
                   ? &participants[*currentParticipantIndex]
                   : nullptr;
    }
    // The seat of a player; empty when the player does not take part.
    std::optional<std::size_t> indexOfPlayer(const std::string& playerID) const {
        for (std::size_t i = 0; i < participants.size(); ++i)
            if (participants[i].playerID == playerID) return i;
        return std::nullopt;
    }
    const Participant* participantForPlayer(const std::string& playerID) const {
        auto index = indexOfPlayer(playerID);
        return index ? &participants[*index] : nullptr;
    }
};

} // namespace kit
