#pragma once

#include "core/board/BoardValues.h"

#include <cstdint>

// The side of a rampart as the game's files write it (board files, tutorial scripts, replay
// documents), clockwise from up. Board files read back through BoardFileImport::subStateForNumber.
namespace velmora {

// 1 up, 2 right, 3 down, 4 left; 0 for no rampart, a drag value or the rampart that faces no side.
constexpr std::uint8_t rampartSideCode(std::uint8_t subState) {
    switch (subState) {
    case TileSubStateRampartUp:
        return 1;
    case TileSubStateRampartRight:
        return 2;
    case TileSubStateRampartDown:
        return 3;
    case TileSubStateRampartLeft:
        return 4;
    default:
        return 0;
    }
}

} // namespace velmora
