/*
 * Parses the script's "x,y" strings into board squares and checks squares against a board side.
 * tilePositions maps an array element by element through tilePosition. tilePosition splits at the
 * single comma and reads each half with integerValue.
 */
#include "tutorial/script/TutorialPositions.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace velmora::TutorialPositions {

namespace {

// Arithmetic wraps as unsigned and only the low byte is kept. "-3" gives 3, then 0xFFFFFFFD, low
// byte 0xFD, which reads back as -3; "300" keeps 300 & 0xFF = 44.
std::int8_t integerValue(std::string_view part) {
    std::size_t i = 0;
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i])))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
    std::uint32_t value = 0;
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i)
        value = value * 10 + static_cast<std::uint32_t>(part[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
}

} // namespace

TilePosition tilePosition(std::string_view text) {
    const auto comma = text.find(',');
    // "1,2,3" has a second comma and "12" has none, so both give the default square.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return {};
    return TilePosition{integerValue(text.substr(0, comma)), integerValue(text.substr(comma + 1))};
}

std::vector<TilePosition> tilePositions(const kit::Value& array) {
    std::vector<TilePosition> positions;
    if (!array.isArray()) return positions;
    for (const auto& element : array.asArray())
        positions.push_back(tilePosition(element.asString()));
    return positions;
}

// Each coordinate must lie in 0..side-1: on side 5, (4, 0) is on the board and (5, 0) is not.
bool isOnBoard(TilePosition position, unsigned side) {
    return position.x >= 0 && position.y >= 0 && static_cast<unsigned>(position.x) < side &&
           static_cast<unsigned>(position.y) < side;
}

} // namespace velmora::TutorialPositions
