#pragma once

#include "kit/graphics/Size.h"

namespace velmora::ScreenTraits {

/// What the look depends on from the screen in use: the tablet idiom, the scale, and the size in points
/// in the current orientation.
bool isTablet();
double scale();
kit::Size size();

} // namespace velmora::ScreenTraits
