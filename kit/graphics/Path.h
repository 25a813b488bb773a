#pragma once

#include <vector>

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/CornerRadii.h"
#include "kit/graphics/Point.h"
#include "kit/graphics/Rect.h"

typedef struct _cairo cairo_t;

namespace kit {

/// How the inside of a path that crosses itself is decided.
enum class FillRule { NonZero, EvenOdd };

/// A shape made of lines and cubic curves, in points; arcs are turned into curves as they are added.
class Path {
public:
    static Path rect(const Rect& r);
    /// A rectangle whose corners are quarter circles; each radius is cut to half the shorter side.
    static Path roundedRect(const Rect& r, double radius);
    static Path roundedRect(const Rect& r, const CornerRadii& radii);
    static Path ellipse(const Rect& r);
    /// A circular arc; clockwise means increasing angles (x towards y, clockwise on screen).
    static Path arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);

    void moveTo(Point p);
    /// Without a current point, a line starts the subpath at `p`.
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point p);
    void quadCurveTo(Point control, Point p);
    /// Adds an arc joined to the current point by a straight line (or starting a subpath).
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);
    void closePath();
    void append(const Path& other);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, const CornerRadii& radii);
    void addEllipse(const Rect& r);

    bool isEmpty() const { return elements_.empty(); }
    /// The box of the path's points and curve extents; empty for an empty path.
    Rect bounds() const;
    bool contains(Point p, FillRule rule = FillRule::NonZero) const;
    Path applying(const AffineTransform& t) const;

    /// Replays the path into a Cairo context as its current path (user space).
    void addTo(cairo_t* cr) const;

private:
    enum class Kind { Move, Line, Curve, Close };
    struct Element {
        Kind kind;
        Point points[3];
    };
    std::vector<Element> elements_;
    Point start_;
    Point current_;
    bool hasCurrent_ = false;
};

} // namespace kit
