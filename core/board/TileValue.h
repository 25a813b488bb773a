#pragma once

#include "core/board/TilePosition.h"
#include "kit/foundation/Value.h"

#include <cstdint>

// Squares and square values boxed as kit::Value, as notifications carry them.
namespace velmora::TileValue {

// A position boxes as {"x": x, "y": y}; the other values as unsigned numbers.
kit::Value valueWithTilePosition(TilePosition position);
kit::Value valueWithTileType(std::uint8_t type);
kit::Value valueWithTileState(std::uint8_t state);
kit::Value valueWithTileSubState(std::uint8_t subState);

// The readers answer 0 (or (0,0)) for a value of another kind.
TilePosition tilePosition(const kit::Value& value);
std::uint8_t tileType(const kit::Value& value);
std::uint8_t tileState(const kit::Value& value);
std::uint8_t tileSubState(const kit::Value& value);

} // namespace velmora::TileValue
