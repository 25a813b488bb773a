/*
 * Implements the out-of-line parts of the affine map: rotation, composition, inversion and the
 * bounding box of a mapped rectangle. `concat` puts this map first and its argument second, which
 * is why the header's `translated`, `scaled` and `rotated` build the new step and concat `*this`
 * onto it.
 */
#include "kit/graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace kit {

AffineTransform AffineTransform::rotation(double angle) {
    double s = std::sin(angle);
    double c = std::cos(angle);
    // a = cos, b = sin, c = −sin, d = cos, so x' = cos·x − sin·y and y' = sin·x + cos·y; at angle
    // π/2 the point (1, 0) maps to (0, 1).
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    // Composes this map followed by t: this translation is carried through t's linear part and
    // then t's translation is added; translation(5, 0).concat(scaling(2, 1)) gives tx = 5·2 = 10.
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    double det = a * d - b * c;
    // A zero or non-finite determinant (NaN or infinity from huge entries) has no usable inverse.
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The inverse translation is the original translation mapped through the inverse linear part
    // and negated.
    return AffineTransform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Rect AffineTransform::apply(const Rect& r) const {
    Rect s = r.standardized();
    Point corners[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                        apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    // All four corners are needed because rotation or shear can make any of them the extreme one.
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace kit
