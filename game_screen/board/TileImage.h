#pragma once

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Size.h"

namespace velmora::TileImage {

/// A square's background: a rounded square in the colour, inset by `margin` on every side of an image
/// of `size`, drawn once per size, margin, radius and colour and then taken from the image cache.
kit::ImagePtr tileBackgroundImage(kit::Size size, double margin, double cornerRadius,
                                  const kit::Color& color);

} // namespace velmora::TileImage
