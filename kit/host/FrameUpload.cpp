/*
 * Turns the compositor's fractional damage rectangles into whole-pixel rectangles inside the
 * frame, or into one rectangle covering the frame when the texture needs all of it.
 */
#include "kit/host/FrameUpload.h"

#include <algorithm>
#include <cmath>

namespace kit {

std::vector<PixelRect> FrameUpload::rects(const std::vector<Rect>& damage, int width, int height,
                                          bool whole) {
    if (whole) return {PixelRect{0, 0, width, height}};
    std::vector<PixelRect> result;
    result.reserve(damage.size());
    for (const Rect& r : damage) {
        // Rounded outward: x 1.5 with width 2 gives left 1 and right ceil(3.5) = 4, so width 3.
        const int left = std::clamp(static_cast<int>(std::floor(r.x())), 0, width);
        const int top = std::clamp(static_cast<int>(std::floor(r.y())), 0, height);
        const int right = std::clamp(static_cast<int>(std::ceil(r.x() + r.width())), 0, width);
        const int bottom = std::clamp(static_cast<int>(std::ceil(r.y() + r.height())), 0, height);
        // Rectangles lying wholly off the frame clamp to zero size and are dropped.
        if (right > left && bottom > top) result.push_back(PixelRect{left, top, right - left, bottom - top});
    }
    return result;
}

} // namespace kit
