#pragma once

#include "kit/foundation/Value.h"
#include "kit/graphics/Rect.h"

#include <vector>

namespace velmora::SplashStars {

/// The stars of the bundle's "splash/stars" list as squares in a logo square of side `logoSize`:
/// centre and side scaled from the list's 100-unit square and rounded to whole points. A missing or
/// unreadable list gives no stars; an entry without "position" sits at (0, 0), one without "size" is
/// empty.
std::vector<kit::Rect> starFramesForLogoSize(double logoSize);
/// The same from a list already read.
std::vector<kit::Rect> starFramesFromListForLogoSize(const kit::Value& list, double logoSize);

} // namespace velmora::SplashStars
