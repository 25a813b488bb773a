/*
 * A xoshiro256** generator whose four state words are filled from one seed by splitMix. Every draw
 * takes the mutex, so one instance can be shared across threads.
 */
#include "kit/foundation/Random.h"

#include <random>

namespace kit {

namespace {

uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

Random& Random::sharedInstance() {
    static Random* instance = [] {
        std::random_device device;
        // Two draws fill the high and low halves of the 64-bit seed.
        uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
        return new Random(seed);
    }();
    return *instance;
}

Random::Random(uint64_t seed) { this->seed(seed); }

void Random::seed(uint64_t seed) {
    std::lock_guard lock(mutex_);
    uint64_t x = seed;
    for (auto& word : state_) word = splitMix(x);
}

// xoshiro256**: small, fast, and the same sequence on every machine for a given seed.
uint64_t Random::nextLocked() {
    uint64_t result = rotl(state_[1] * 5, 7) * 9;
    uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

uint64_t Random::next64() {
    std::lock_guard lock(mutex_);
    return nextLocked();
}

uint32_t Random::below(uint32_t bound) {
    if (bound == 0) return 0;
    std::lock_guard lock(mutex_);
    // Rejection of the short top range keeps the draw exactly uniform.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % bound);
    uint64_t x;
    do {
        x = nextLocked();
    } while (x >= limit);
    return static_cast<uint32_t>(x % bound);
}

double Random::unit() {
    std::lock_guard lock(mutex_);
    // The top 53 bits fill a double's mantissa exactly; the largest, 2^53-1, times 2^-53 is still
    // below 1.
    return static_cast<double>(nextLocked() >> 11) * 0x1.0p-53;
}

} // namespace kit
