/*
 * With the defaults, takeDelay gives 1, 2, 4, 4, … seconds until reset goes back to 1.
 */
#include "kit/foundation/RetryBackoff.h"

#include <algorithm>

namespace kit {

double RetryBackoff::takeDelay() {
    const double delay = nextDelay_;
    nextDelay_ = std::min(nextDelay_ * 2, longestDelay_);
    return delay;
}

void RetryBackoff::reset() {
    nextDelay_ = firstDelay_;
}

} // namespace kit
