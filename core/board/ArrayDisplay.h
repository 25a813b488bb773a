#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Square matrices of board bytes as text, for logs.
namespace velmora::ArrayDisplay {

// Rows of floor(sqrt(count)) entries, each followed by a space; entries past the 25th print as
// blanks. With subStates the ramparts print as their side letters.
std::string displayMatrix(const std::vector<std::uint64_t>& numbers, bool subStates);

// "u", "d", "l", "r" for the four ramparts, else the number.
std::string stringFromSubState(std::uint8_t subState);

} // namespace velmora::ArrayDisplay
