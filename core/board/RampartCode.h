#pragma once

#include "core/board/BoardValues.h"

#include <cstdint>

// The side of a rampart as the game's files write it (board files, tutorial scripts, replay
// documents), clockwise from up: 1 up, 2 right, 3 down, 4 left. Every reader decodes through
// subStateOfRampartCode.
namespace velmora {

// Board files also mark the rampart that faces no side. A play or a replay frame names a side, so
// only board files read this code.
constexpr std::uint64_t kNoSideRampartCode = 5;

enum class NoSideRampartCode : bool { Refused, Read };

// The sub-state a code stands for; any code without one, and 5 unless `noSide` reads it, is no rampart.
constexpr std::uint8_t subStateOfRampartCode(std::uint64_t code,
                                             NoSideRampartCode noSide = NoSideRampartCode::Refused) {
    switch (code) {
    case 1:
        return TileSubStateRampartUp;
    case 2:
        return TileSubStateRampartRight;
    case 3:
        return TileSubStateRampartDown;
    case 4:
        return TileSubStateRampartLeft;
    case kNoSideRampartCode:
        return noSide == NoSideRampartCode::Read ? TileSubStateRampartNoSide : TileSubStateNone;
    default:
        return TileSubStateNone;
    }
}

// The code of a sub-state; 0 for no rampart, a drag value or the rampart that faces no side.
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
