#pragma once

#include <cstdint>

// The strength of the computer player.
namespace velmora {

enum class AILevel : std::uint32_t {
    Easy = 0,
    Medium = 1,
    Hard = 2,
};

} // namespace velmora
