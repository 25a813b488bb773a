// What the service tells a player about a match between two looks: another turn, an end, an
// invitation. Stores keep them until the recipient takes them; the remote backend receives them.
#pragma once

#include <string>

namespace kit {

enum class MatchEventKind : int { Turn = 1, Ended = 2, Invitation = 3 };

struct MatchEvent {
    std::string recipientID;
    MatchEventKind kind = MatchEventKind::Turn;
    std::string matchID;
    // The event gave the recipient the turn (it is now theirs to play).
    bool becameActive = false;

    bool operator==(const MatchEvent&) const = default;
};

} // namespace kit
