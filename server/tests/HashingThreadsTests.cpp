// Password hashing sized to the machine: a thread a processor, within a quarter of the memory.
#include "server/accounts/HashingThreads.h"

#include <gtest/gtest.h>

namespace velmora::matchd {
namespace {

constexpr std::size_t kGiB = std::size_t{1} << 30;

TEST(HashingThreads, OneAProcessorWithinAQuarterOfTheAvailableMemory) {
    struct Case {
        std::size_t processors;
        std::size_t availableBytes;
        std::size_t threads;
    };
    for (const auto& c : {Case{6, 20 * kGiB, 6}, Case{64, 4 * kGiB, 16}, Case{8, 256u << 20, 1},
                          Case{8, 0, 1}, Case{1, 20 * kGiB, 1}})
        EXPECT_EQ(HashingThreads::fitting(c.processors, c.availableBytes), c.threads)
            << c.processors << " processors, " << c.availableBytes << " bytes";
}

TEST(HashingThreads, AGivenCountIsKeptAndThisMachineGetsAtLeastOne) {
    EXPECT_EQ(HashingThreads::forMachine(3), 3u);
    EXPECT_GE(HashingThreads::forMachine(0), 1u);
}

} // namespace
} // namespace velmora::matchd
