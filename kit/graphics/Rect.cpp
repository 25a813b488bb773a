/*
 * Geometry for Rect that reads every edge through minX, maxX, minY and maxY, so a rectangle with a
 * negative width or height acts as its standardized form. The containment, intersection, union,
 * inset and integral operations all build on these four edges.
 */
#include "kit/graphics/Rect.h"

#include <algorithm>
#include <cmath>

namespace kit {

// Taking the min and max of origin and origin plus size handles negative sizes. For example, x 10
// with width -4 gives minX 6 and maxX 10.
double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }

Rect Rect::standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }

bool Rect::contains(Point p) const {
    // The top and left edges count as inside, and the bottom and right edges do not. An empty
    // rectangle contains no point, not even its own origin.
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() &&
           r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

Rect Rect::intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Edges that only touch (x1 == x0) count as no overlap and give the default empty rectangle at
    // the origin, so intersects is false.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // An empty operand is skipped, so its origin cannot stretch the union; the other rectangle
    // comes back standardized.
    if (r.isEmpty()) return standardized();
    if (isEmpty()) return r.standardized();
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    Rect s = standardized();
    // Standardizing first makes dx and dy act on the real left and top edges. An inset larger than
    // half a side leaves a negative size, which isEmpty reports.
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& e) const {
    Rect s = standardized();
    return {s.origin.x + e.left, s.origin.y + e.top, s.size.width - e.left - e.right,
            s.size.height - e.top - e.bottom};
}

Rect Rect::integral() const {
    Rect s = standardized();
    double x0 = std::floor(s.minX());
    double y0 = std::floor(s.minY());
    // The low edges are floored and the high edges are ceiled, so {0.5, 1.2, 2, 2} becomes {0, 1,
    // 3, 3}.
    return {x0, y0, std::ceil(s.maxX()) - x0, std::ceil(s.maxY()) - y0};
}

} // namespace kit
