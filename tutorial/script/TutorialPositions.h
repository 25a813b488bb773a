#pragma once

#include "core/board/TilePosition.h"
#include "kit/foundation/Value.h"

#include <string_view>
#include <vector>

/// Squares as the tutorial script writes them: "x,y".
namespace velmora::TutorialPositions {

/// Two integers split at ","; anything but exactly two parts is (0, 0). Each part reads like C's atoi
/// (leading blanks, a sign, digits; 0 without a digit), kept to its low 8 bits.
TilePosition tilePosition(std::string_view text);
/// One position per element, in order; an element that is not a string reads as (0, 0).
std::vector<TilePosition> tilePositions(const kit::Value& array);
/// Whether the square lies on a board of that side.
bool isOnBoard(TilePosition position, unsigned side);

} // namespace velmora::TutorialPositions
