#pragma once

#include "BenchPosition.h"

#include <cstdint>
#include <vector>

// Makes the benchmark's positions by seeded random play from the start board, with the real plays of
// both players (two a turn plus the extra plays earned) at the moment each position was taken.
namespace velmora::bench {

std::vector<BenchPosition> generatePositions(std::uint64_t seed);

} // namespace velmora::bench
