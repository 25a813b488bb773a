#pragma once

#include "core/board/Play.h"

#include <cstdint>

// Player 2 sees the board turned over its diagonal: (x, y) is (y, x), and sides turn with it
// (up <-> left, down <-> right).
namespace velmora::PlayMirror {

// The sub-state across the diagonal; an unknown one reads as a left rampart.
std::uint8_t mirroredSubState(std::uint8_t subState);
// The play across the diagonal: position and sides turned, kind kept.
Play mirroredPlay(const Play& play);

} // namespace velmora::PlayMirror
