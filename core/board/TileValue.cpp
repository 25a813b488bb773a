/*
 * Boxes squares and square values as kit::Value and reads them back. Each reader turns a value of
 * the wrong kind into 0.
 */
#include "core/board/TileValue.h"

namespace velmora::TileValue {

namespace {

// Keeps only the low byte of an integer, so 258 reads as 2. Any non-integer value reads as 0.
std::uint8_t byteOf(const kit::Value& value) {
    return value.isInteger() ? static_cast<std::uint8_t>(value.asUInt() & 0xff) : 0;
}

// Any non-integer value reads as 0.
std::int8_t coordinateOf(const kit::Value& value) {
    return value.isInteger() ? static_cast<std::int8_t>(value.asInt()) : 0;
}

} // namespace

kit::Value valueWithTilePosition(TilePosition position) {
    // The coordinates are widened as signed numbers, so a negative coordinate keeps its sign when
    // boxed.
    return kit::Value(kit::Dictionary{{"x", kit::Value(static_cast<std::int64_t>(position.x))},
                                      {"y", kit::Value(static_cast<std::int64_t>(position.y))}});
}

kit::Value valueWithTileType(std::uint8_t type) {
    return kit::Value(static_cast<std::uint64_t>(type));
}
kit::Value valueWithTileState(std::uint8_t state) {
    return kit::Value(static_cast<std::uint64_t>(state));
}
kit::Value valueWithTileSubState(std::uint8_t subState) {
    return kit::Value(static_cast<std::uint64_t>(subState));
}

TilePosition tilePosition(const kit::Value& value) {
    // A value that is not a dictionary gives position (0, 0).
    if (!value.isDictionary()) return TilePosition{};
    return TilePosition{coordinateOf(value["x"]), coordinateOf(value["y"])};
}

std::uint8_t tileType(const kit::Value& value) {
    return byteOf(value);
}
std::uint8_t tileState(const kit::Value& value) {
    return byteOf(value);
}
std::uint8_t tileSubState(const kit::Value& value) {
    return byteOf(value);
}

} // namespace velmora::TileValue
