/*
 * Works out the scale and centred rectangle at which the point-sized screen is drawn into a
 * window, the reverse mapping from window pixels back to points, and the smallest window size
 * worth allowing.
 */
#include "kit/host/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Takes the smaller of the two fill ratios. For example, 400×800 points in a 1000×1700 window
// gives min(2.5, 2.125) = 2.125; its floor, 2, is at least 2.125 × 0.95 ≈ 2.019, so the scale is
// 2.
double fillingScale(Size points, PixelSize window) {
    if (points.width <= 0 || points.height <= 0) return 1;
    const double fill = std::min(std::max(1, window.width) / points.width, std::max(1, window.height) / points.height);
    const double whole = std::floor(fill);
    // The whole scale must also be at least 1, so a window smaller than the screen keeps its
    // fractional scale rather than getting 0.
    return whole >= 1 && whole >= fill * (1 - WindowFit::kWholeScaleSlack) ? whole : fill;
}

} // namespace

WindowFit::WindowFit(Size points, PixelSize window)
    : scale_(fillingScale(points, window)) {
    const int width = coveredPixels(points.width, scale_);
    const int height = coveredPixels(points.height, scale_);
    picture_ = {(window.width - width) / 2, (window.height - height) / 2, width, height};
}

Point WindowFit::toPoints(double pixelX, double pixelY) const {
    return {(pixelX - picture_.x) / scale_, (pixelY - picture_.y) / scale_};
}

int WindowFit::coveredPixels(double points, double scale) {
    // The 1e-6 keeps a product such as 2.9999999 from losing a pixel. The result is never below 1.
    return std::max(1, static_cast<int>(std::floor(points * scale + 1e-6)));
}

PixelSize WindowFit::minimumWindow(Size points, double openingScale) {
    // Half the opening scale, floored at 1: opening at 3 gives a minimum of 1.5 pixels a point,
    // and opening at 1 gives 1.
    const double scale = std::max(1.0, openingScale / 2);
    return {static_cast<int>(std::ceil(points.width * scale - 1e-6)),
            static_cast<int>(std::ceil(points.height * scale - 1e-6))};
}

} // namespace kit
