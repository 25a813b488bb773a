#pragma once

#include <optional>

#include "kit/graphics/Point.h"
#include "kit/graphics/Rect.h"
#include "kit/graphics/Size.h"

namespace kit {

/// A 2-D affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// Rotation by an angle in radians; positive turns x towards y (clockwise on screen).
    static AffineTransform rotation(double angle);

    /// This map followed by `then`.
    AffineTransform concat(const AffineTransform& then) const;
    /// A translation, scaling or rotation applied before this map (like the drawing context's calls).
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scaling(sx, sy).concat(*this); }
    AffineTransform rotated(double angle) const { return rotation(angle).concat(*this); }
    /// None when the map is not invertible.
    std::optional<AffineTransform> inverted() const;

    bool isIdentity() const { return *this == AffineTransform{}; }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Applies the linear part only (no translation).
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    /// The bounding box of the mapped rectangle.
    Rect apply(const Rect& r) const;

    constexpr bool operator==(const AffineTransform&) const = default;
};

} // namespace kit
