#pragma once

#include <string>

namespace velmora::NameVariants {

/// The image name for the screen in use: "-667h" appended on a phone whose long side is 667 points,
/// unchanged on other phones and on the tablet.
std::string scaledImageName(const std::string& name);
/// The identifier of the replay seen from the second player's side: "r" after the first "-"-piece
/// ("abc-def" → "abcr-def", "abc" → "abcr").
std::string invertID(const std::string& identifier);

} // namespace velmora::NameVariants
