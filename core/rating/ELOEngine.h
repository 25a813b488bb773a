#pragma once

#include <cstdint>

// The rating arithmetic of online players: default rating, K factor, expected score, the new rating
// after a game, and the matchmaking groups.
namespace velmora::ELOEngine {

// The rating of a player without a leaderboard score.
constexpr std::int64_t defaultRating() {
    return 1000;
}

// 1 below 800, 2 up to 1199, 3 up to 1799, 4 from 1800.
int playerGroupFromRating(std::int64_t rating);

// 32 below 2100, 24 up to 2399, 16 from 2400.
int kFactorFromRating(std::int64_t rating);

// 1 / (1 + 10^((opponent - own) / 400)): the quotient in double precision, the power, sum and division
// in single precision (ratings stored on the leaderboard were made this way, so it must not change).
double expectedScoreOppponentRating(std::int64_t rating, std::int64_t opponentRating);

// own + (won - expected) * K(own), truncated toward zero; never below 0.
std::int64_t ratingFromCurrentRatingOpponentCurrentRatingWon(std::int64_t rating, std::int64_t opponentRating,
                                                             bool won);

} // namespace velmora::ELOEngine
