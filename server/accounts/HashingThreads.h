// How many passwords the server hashes at once: each hash takes a processor and 64 MiB, so a burst
// of sign-ups may use every processor this process may run on, but never more than a quarter of the
// memory the machine has available.
#pragma once

#include <cstddef>

namespace velmora::matchd {

class HashingThreads {
public:
    static constexpr std::size_t kBytesPerHash = 64u << 20;

    // `asked` when given (not 0), else what fits this machine; at least one.
    static std::size_t forMachine(std::size_t asked);
    // What fits `processors` and `availableBytes`; at least one.
    static std::size_t fitting(std::size_t processors, std::size_t availableBytes);
};

} // namespace velmora::matchd
