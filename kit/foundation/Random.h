// Where all randomness comes from: a seedable, thread-safe generator with one shared instance.
#pragma once

#include <cstdint>
#include <mutex>

namespace kit {

class Random {
public:
    // The instance the game draws from; seeded from the system at start, seeded by tests.
    static Random& sharedInstance();

    explicit Random(uint64_t seed);
    void seed(uint64_t seed);

    // Uniform in [0, bound); 0 when bound is 0.
    uint32_t below(uint32_t bound);
    // Uniform in [0, 1).
    double unit();
    uint64_t next64();

private:
    uint64_t nextLocked();

    std::mutex mutex_;
    uint64_t state_[4] = {};
};

} // namespace kit
