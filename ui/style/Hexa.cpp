/*
 * Thin wrappers over kit::Color's hexadecimal reading and writing; the equality test compares
 * written texts, so it turns on the exact form hexaString writes.
 */
#include "ui/style/Hexa.h"

namespace velmora::Hexa {

std::optional<kit::Color> colorWithHexaString(std::string_view text) { return kit::Color::fromHex(text); }

double decimalWithHexaString(std::string_view text) { return kit::Color::channelFromHex(text); }

std::string hexaString(const kit::Color& color) { return color.hexString(); }

bool isEqualToHexaString(const kit::Color& color, std::string_view text) { return hexaString(color) == text; }

} // namespace velmora::Hexa
