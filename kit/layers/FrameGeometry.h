#pragma once

#include "kit/graphics/Rect.h"
#include "kit/layers/LayerProperties.h"

#include <cmath>

namespace kit {

// Rectangle and shadow measures shared by the compositor's passes.

/// Opacities at or below this draw nothing a player could see.
inline constexpr double kInvisibleAlpha = 0.001;
/// A shadow's blur reaches this many shadow radii beyond its silhouette (three standard
/// deviations of half a radius each), plus a point for rounding.
inline constexpr double kShadowReachPerRadius = 1.5;
inline constexpr double kShadowReachMargin = 1;
/// The standard deviation of a shadow's blur, in shadow radii.
inline constexpr double kShadowSigmaPerRadius = 0.5;
/// Points around a layer's own area that antialiased edges may touch.
inline constexpr double kEdgeMargin = 2;

inline bool shadowShows(const LayerProperties& p) {
    return p.shadowOpacity * p.shadowColor.alpha > kInvisibleAlpha;
}

/// Blur extent in points around a silhouette for a shadow radius.
inline double shadowExtent(double radius) {
    return radius > 0 ? std::ceil(kShadowReachPerRadius * radius) + kShadowReachMargin : kShadowReachMargin;
}

inline Rect outset(const Rect& r, double d) {
    return {r.origin.x - d, r.origin.y - d, r.size.width + 2 * d, r.size.height + 2 * d};
}

/// The union, where an empty rectangle adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a.unionWith(b);
}

inline bool meets(const Rect& a, const Rect& b) {
    return !a.isEmpty() && !b.isEmpty() && a.intersects(b);
}

/// The whole pixels lying entirely inside a rectangle of pixels (empty when there are none).
inline Rect innerPixels(const Rect& r) {
    Rect s = r.standardized();
    const double x0 = std::ceil(s.minX()), y0 = std::ceil(s.minY());
    const double x1 = std::floor(s.maxX()), y1 = std::floor(s.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace kit
