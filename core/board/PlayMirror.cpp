/*
 * Mirrors plays and sub-states across the board's diagonal for player 2.
 */
#include "core/board/PlayMirror.h"

#include "core/board/BoardValues.h"

namespace velmora::PlayMirror {

// Swaps each direction with its partner, so mirroring twice gives back any known sub-state.
std::uint8_t mirroredSubState(std::uint8_t subState) {
    switch (subState) {
    case TileSubStateRampartUp:
        return TileSubStateRampartLeft;
    case TileSubStateRampartLeft:
        return TileSubStateRampartUp;
    case TileSubStateRampartDown:
        return TileSubStateRampartRight;
    case TileSubStateRampartRight:
        return TileSubStateRampartDown;
    case TileSubStateDragUp:
        return TileSubStateDragLeft;
    case TileSubStateDragLeft:
        return TileSubStateDragUp;
    case TileSubStateDragDown:
        return TileSubStateDragRight;
    case TileSubStateDragRight:
        return TileSubStateDragDown;
    case TileSubStateNone:
    case TileSubStateRampartNoSide:
        // These two have no direction, so mirroring keeps them.
        return subState;
    default:
        return TileSubStateRampartLeft;
    }
}

Play mirroredPlay(const Play& play) {
    // For example, an up rampart at (1, 3) becomes a left rampart at (3, 1).
    return Play{makeTilePosition(play.position.y, play.position.x), play.kind, mirroredSubState(play.subState)};
}

} // namespace velmora::PlayMirror
