#pragma once

#include "kit/graphics/EdgeInsets.h"
#include "kit/graphics/Point.h"
#include "kit/graphics/Size.h"

namespace kit {

/// An axis-aligned rectangle in points: an origin (top-left when the size is positive) and a size.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
    /// Edges and centre of the rectangle after standardising a negative size.
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    /// The same rectangle with a positive width and height.
    Rect standardized() const;
    constexpr bool isEmpty() const { return size.isEmpty(); }
    /// Half-open: the top and left edges are inside, the bottom and right edges outside.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    /// The common part; an empty rectangle at the origin when they do not meet.
    Rect intersection(const Rect& r) const;
    /// The smallest rectangle holding both; an empty rectangle does not count.
    Rect unionWith(const Rect& r) const;
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    /// Shrinks by dx on the left and right and by dy on the top and bottom (negative grows).
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& e) const;
    /// The smallest rectangle with whole-number edges holding this one.
    Rect integral() const;

    constexpr bool operator==(const Rect&) const = default;
};

} // namespace kit
