#pragma once

#include "kit/graphics/Color.h"

#include <cstdint>
#include <optional>

namespace velmora::TileColor {

/// A square's background in the theme: neutral when empty, its owner's colour otherwise (the other
/// player's when `invert`). The type does not change it. None for a state outside the board record's.
std::optional<kit::Color> tileColorForStateTypeInvert(std::uint8_t state, std::uint8_t type, bool invert);

/// The colour of the no-rampart mark and the just-played mark on a square of this state. None for a
/// state outside the board record's.
std::optional<kit::Color> unfortifiableIconColorForStateInvert(std::uint8_t state, bool invert);

} // namespace velmora::TileColor
