#pragma once

#include "kit/text/Font.h"

#include <optional>
#include <string>

namespace velmora::TextHeight {

/// The height of a text wrapped at a width in a font, rounded up to a whole point (in single
/// precision, as the rows and columns are laid out); 0 for an empty text.
double heightOfTextInWidth(const std::string& text, const std::optional<kit::Font>& font, double width);

} // namespace velmora::TextHeight
