#pragma once

#include "kit/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <vector>

// The numeric codes of board files, translated into the board's value sets.
namespace velmora::BoardFileImport {

// One translated code per element of a flat array, in order; nothing when the value is not an
// array. An element that is not a number counts as code 0.
std::optional<std::vector<std::uint8_t>> typesFromFlatMatrix(const kit::Value& value);
std::optional<std::vector<std::uint8_t>> statesFromFlatMatrix(const kit::Value& value);
std::optional<std::vector<std::uint8_t>> subStatesFromFlatMatrix(const kit::Value& value);

// 1 is unfortifiable, anything else normal.
std::uint8_t typeForNumber(std::uint64_t number);
// 1 and 2 the kings, 3 and 4 the tiles of players 1 and 2, anything else empty.
std::uint8_t stateForNumber(std::uint64_t number);
// Ramparts run clockwise from up (1 up, 2 right, 3 down, 4 left), 5 faces no side, anything else none.
std::uint8_t subStateForNumber(std::uint64_t number);

} // namespace velmora::BoardFileImport
