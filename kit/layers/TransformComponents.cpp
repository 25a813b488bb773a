/*
 * Splits an affine transform into translation, rotation, shear and scale, and builds it back from
 * them. decompose takes the x column's length as scaleX and its angle as rotation. It then splits
 * the y column into a part along that axis, which gives shear, and a perpendicular part, which
 * gives scaleY.
 */
#include "kit/layers/TransformComponents.h"

#include <cmath>

namespace kit {

TransformComponents TransformComponents::decompose(const AffineTransform& t) {
    TransformComponents c;
    c.translationX = t.tx;
    c.translationY = t.ty;
    double sx = std::hypot(t.a, t.b);
    if (sx == 0) {
        // A collapsed x axis: keep what the y axis still tells.
        c.scaleX = 0;
        c.scaleY = std::hypot(t.c, t.d);
        // With both columns collapsed there is no axis to measure, so rotation is 0.
        c.rotation = c.scaleY == 0 ? 0 : std::atan2(-t.c, t.d);
        return c;
    }
    c.scaleX = sx;
    c.rotation = std::atan2(t.b, t.a);
    double ux = t.a / sx, uy = t.b / sx;
    double along = ux * t.c + uy * t.d; // the y column's part along the x axis
    double px = t.c - along * ux, py = t.d - along * uy;
    double sy = std::hypot(px, py);
    double det = t.a * t.d - t.b * t.c;
    // A negative determinant means a mirror, and it goes into scaleY so the x axis keeps its
    // angle. For scaling(-1, 1): sx = 1, rotation = π, the perpendicular length is 1 and det = -1,
    // so scaleY = -1.
    if (det < 0) sy = -sy;
    c.scaleY = sy;
    // Shear is stored relative to scaleY because compose multiplies it back by scaleY.
    c.shear = sy == 0 ? 0 : along / sy;
    return c;
}

AffineTransform TransformComponents::compose() const {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    AffineTransform t;
    t.a = cs * scaleX;
    t.b = sn * scaleX;
    t.c = (cs * shear - sn) * scaleY;
    t.d = (sn * shear + cs) * scaleY;
    t.tx = translationX;
    t.ty = translationY;
    return t;
}

TransformComponents TransformComponents::interpolated(const TransformComponents& to, double f) const {
    // Each component is mixed as a plain number, rotation included, so going from 0 to 2π turns a
    // full circle rather than staying still.
    auto mix = [f](double a, double b) { return a + (b - a) * f; };
    return {mix(translationX, to.translationX),
            mix(translationY, to.translationY),
            mix(rotation, to.rotation),
            mix(shear, to.shear),
            mix(scaleX, to.scaleX),
            mix(scaleY, to.scaleY)};
}

} // namespace kit
