#pragma once

#include <cstdint>

namespace velmora {

/// How a game is played: online through a match, on one device, or against the computer.
enum GameMode : std::uint64_t {
    GameModeOnline = 0,
    GameModeLocal = 1,
    GameModeAI = 2,
};

} // namespace velmora
