#pragma once

#include <optional>

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

namespace velmora::ImageTint {

/// The image recoloured: light parts take the colour, dark parts stay dark, transparent parts stay
/// transparent. Drawn at the screen's scale. With no colour, the image itself.
kit::ImagePtr tintWithColor(const kit::ImagePtr& image, const std::optional<kit::Color>& color);
/// Recoloured with the theme's player 1 colour.
kit::ImagePtr tint(const kit::ImagePtr& image);

} // namespace velmora::ImageTint
