// How a match service is set up: its limits, time-outs, rating leaderboard, clock, identifiers and the
// game's own checks, handed to MatchRules and shared by its parts.
#pragma once

#include "kit/gamekit/TurnBasedMatch.h"
#include "matchservice/MatchReferee.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora::matchservice {

// The new rating of a player from its rating and the opponent's (both before the match) and
// whether it won: the game's own rating arithmetic, handed in so this layer knows no game code.
using RatingRule = std::function<std::int64_t(std::int64_t rating, std::int64_t opponentRating, bool won)>;

struct MatchRulesOptions {
    std::size_t matchDataMaximumSize = 64 * 1024;
    // An invitation nobody answered ends the match after this long (seconds).
    double invitationExpiry = 30 * 86400.0;
    // Unfinished matches a player may be in, and invitations it may have waiting for an answer;
    // finding or inviting beyond them is refused (TooManyMatches).
    std::size_t maximumOpenMatches = 100;
    std::size_t maximumPendingInvitations = 20;
    // Invitations from others a player may have waiting for its answer; inviting it beyond them is
    // refused to the inviter (TooManyMatches), so nobody can fill another's list.
    std::size_t maximumReceivedInvitations = 20;
    // A turn time-out shorter than this (seconds) is raised to it: the service, not the client, decides
    // how soon a silent opponent loses the turn.
    double minimumTurnTimeout = 0;
    std::string eloLeaderboardID = "velmora.elo";
    std::int64_t defaultRating = 1000;
    // Without a rule no score is accepted.
    RatingRule rating;
    // Wall time in seconds since 1970.
    std::function<double()> now;
    // New match identifiers; random when not set.
    std::function<std::string()> newIdentifier;
    // Checks plays and wins in match data; without one any data within the size limit is taken and
    // an end's outcomes are the ender's word.
    std::shared_ptr<const MatchReferee> referee;
    // Told once a write that gave a match its first data is committed, with the player who wrote it:
    // the game names its replay there, and the first match to name one is the one it belongs to.
    std::function<void(const std::string& writer, const kit::TurnBasedMatch& written)> firstDataWritten;
};

} // namespace velmora::matchservice
