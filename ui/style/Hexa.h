#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/graphics/Color.h"

namespace velmora::Hexa {

/// Reads a hexadecimal colour text: "#RRGGBB" or "RRGGBBAA" (every "#" ignored), or the short
/// forms of one digit a channel. Other lengths, the empty text included, give no colour.
std::optional<kit::Color> colorWithHexaString(std::string_view text);
/// One channel: a hexadecimal number scanned from the start of the text, over 255.
double decimalWithHexaString(std::string_view text);
/// "#RRGGBB" in upper case; alpha is not written.
std::string hexaString(const kit::Color& color);
/// Whether `hexaString` equals the text exactly, case included.
bool isEqualToHexaString(const kit::Color& color, std::string_view text);

} // namespace velmora::Hexa
