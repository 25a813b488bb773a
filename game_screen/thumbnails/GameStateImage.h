#pragma once

#include "core/board/TilePosition.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Path.h"

namespace velmora {
class GameboardStateContainer;
}

namespace velmora::GameStateImage {

/// The small picture of a board for the games list: the neutral rounded square with every owned
/// square in its owner's colour, a player's area running together. Drawn anew on every call. The
/// side comes out as a whole number of squares of whole points; a side from damaged data is kept
/// between one and five squares.
kit::ImagePtr imageWithGameboardStateSideInvert(const GameboardStateContainer& board, double side,
                                                bool invert);

/// The outline of a square of side `tileSize`: board corners rounded with the big radius, a corner
/// inside the board rounded with the small one where both squares beside it are empty.
kit::Path pathAtPositionWithGameboardStateTileSize(TilePosition position,
                                                   const GameboardStateContainer& board, double tileSize);

constexpr double bigCornerRadius() {
    return 4;
}
constexpr double smallCornerRadius() {
    return 2;
}

} // namespace velmora::GameStateImage
