#include "core/rating/ELOEngine.h"

#include <cmath>
#include <limits>

namespace velmora::ELOEngine {

namespace {
constexpr double logisticScale = 400.0;
}

int playerGroupFromRating(std::int64_t rating) {
    if (rating < 800) return 1;
    if (rating < 1200) return 2;
    if (rating < 1800) return 3;
    return 4;
}

int kFactorFromRating(std::int64_t rating) {
    if (rating < 2100) return 32;
    if (rating < 2400) return 24;
    return 16;
}

double expectedScoreOppponentRating(std::int64_t rating, std::int64_t opponentRating) {
    // The difference is taken in double so that extreme scores cannot overflow.
    const double exponent =
        (static_cast<double>(opponentRating) - static_cast<double>(rating)) / logisticScale;
    const float power = std::pow(10.0f, static_cast<float>(exponent));
    const float sum = 1.0f + power;
    const float expected = 1.0f / sum;
    return static_cast<double>(expected);
}

std::int64_t ratingFromCurrentRatingOpponentCurrentRatingWon(std::int64_t rating, std::int64_t opponentRating,
                                                             bool won) {
    const double expected = expectedScoreOppponentRating(rating, opponentRating);
    const double updated =
        static_cast<double>(rating) + ((won ? 1.0 : 0.0) - expected) * kFactorFromRating(rating);
    if (!(updated > 0)) return 0;
    // A leaderboard score near the top of the range must not overflow the conversion.
    constexpr double ceiling = 9223372036854775807.0; // rounds to 2^63
    if (updated >= ceiling) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(updated);
}

} // namespace velmora::ELOEngine
