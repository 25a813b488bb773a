/*
 * Renders a flat list of board numbers as a text grid for logs, with rows as long as the floor of
 * the square root of the count; in substate mode each entry's low byte goes through
 * stringFromSubState, which spells the four sided ramparts as letters.
 */
#include "core/board/ArrayDisplay.h"

#include "core/board/BoardValues.h"

#include <cmath>

namespace velmora::ArrayDisplay {

std::string displayMatrix(const std::vector<std::uint64_t>& numbers, bool subStates) {
    // 25 entries make rows of 5; 10 entries make rows of 3 and a last row of 1; no entries give
    // side 0, no breaks and only the final newline.
    const auto side = static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(numbers.size()))));
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && side > 0 && i % side == 0) text += '\n';
        // Only the first 25 entries print; later ones still take a place as two spaces.
        if (i > 24) {
            text += "  ";
            continue;
        }
        text += subStates ? stringFromSubState(static_cast<std::uint8_t>(numbers[i] & 0xff))
                          : std::to_string(numbers[i]);
        text += ' ';
    }
    text += '\n';
    return text;
}

std::string stringFromSubState(std::uint8_t subState) {
    switch (subState) {
    case TileSubStateRampartUp:
        return "u";
    case TileSubStateRampartDown:
        return "d";
    case TileSubStateRampartLeft:
        return "l";
    case TileSubStateRampartRight:
        return "r";
    // Drags, the side-less rampart and any other substate print as their number, e.g. "20".
    default:
        return std::to_string(subState);
    }
}

} // namespace velmora::ArrayDisplay
