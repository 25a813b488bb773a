/*
 * Records a path in points as Move, Line, Curve and Close elements, converting arcs, quadratic
 * curves, rectangles, rounded rectangles and ellipses into those elements as they are added.
 * start_ and current_ track the subpath's start and the pen. Line, curve and arc calls use them to
 * begin a subpath when there is none, and closePath uses them to return the pen. bounds and
 * contains replay the elements through addTo into a per-thread scratch Cairo context and clear it
 * again; applying transforms every stored point.
 */
#include "kit/graphics/Path.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace kit {
namespace {

// Control-point distance of a cubic that approximates a circular arc of the given sweep.
double arcHandle(double sweep) { return 4.0 / 3.0 * std::tan(sweep / 4); }

// One context per thread, so calls on different threads never share it; each call clears whatever
// path is left in it.
cairo_t* scratchContext() {
    // A 1×1 surface is enough: extents and hit tests are computed in user space, not rendered.
    thread_local struct Scratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Scratch() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    } scratch;
    cairo_new_path(scratch.cr);
    return scratch.cr;
}

} // namespace

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) { return roundedRect(r, CornerRadii::all(radius)); }

Path Path::roundedRect(const Rect& r, const CornerRadii& radii) {
    Path p;
    p.addRoundedRect(r, radii);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Path p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void Path::moveTo(Point p) {
    elements_.push_back({Kind::Move, {p, {}, {}}});
    start_ = current_ = p;
    hasCurrent_ = true;
}

void Path::lineTo(Point p) {
    // With no current point, this records a Move and no Line element.
    if (!hasCurrent_) return moveTo(p);
    elements_.push_back({Kind::Line, {p, {}, {}}});
    current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point p) {
    // A curve with no current point starts its subpath at the first control point.
    if (!hasCurrent_) moveTo(c1);
    elements_.push_back({Kind::Curve, {c1, c2, p}});
    current_ = p;
}

void Path::quadCurveTo(Point c, Point p) {
    if (!hasCurrent_) moveTo(c);
    // Raising a quadratic to a cubic puts each control point two thirds of the way from its end
    // towards the quadratic's control: from (0,0) through (3,0) to (3,3), this gives (2,0) and
    // (3,1).
    Point c1 = current_ + (c - current_) * (2.0 / 3.0);
    Point c2 = p + (c - p) * (2.0 / 3.0);
    curveTo(c1, c2, p);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    double sweep = endAngle - startAngle;
    const double full = 2 * M_PI;
    if (clockwise) {
        // Clockwise arcs always sweep forwards: start 0 and end −π/2 give fmod(−π/2, 2π) + 2π =
        // 3π/2.
        if (sweep < 0) sweep = std::fmod(sweep, full) + full;
        // A requested sweep of one turn or more becomes exactly one turn.
        if (endAngle - startAngle >= full) sweep = full;
    } else {
        // Counterclockwise mirrors this, so the sweep is negative.
        if (sweep > 0) sweep = std::fmod(sweep, full) - full;
        if (startAngle - endAngle >= full) sweep = -full;
    }
    auto pointAt = [&](double angle) {
        return Point{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
    };
    if (hasCurrent_)
        lineTo(pointAt(startAngle));
    else
        moveTo(pointAt(startAngle));
    // Splits the sweep into pieces of at most a quarter turn; the 1e-9 stops exactly π/2 from
    // becoming two pieces. 3π/2 gives 3 pieces, and a zero sweep still gives one zero-length
    // curve.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    double step = sweep / segments;
    // k takes the sign of step, so a negative sweep points the handles the other way. For a
    // quarter turn, arcHandle gives 4/3·tan(π/8) ≈ 0.5523 of the radius.
    double k = arcHandle(step) * radius;
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        double next = angle + step;
        Point p0 = pointAt(angle), p1 = pointAt(next);
        // The handles lie along the circle's tangent (−sin, cos), forwards from p0 and backwards
        // from p1.
        Point c1{p0.x - k * std::sin(angle), p0.y + k * std::cos(angle)};
        Point c2{p1.x + k * std::sin(next), p1.y - k * std::cos(next)};
        curveTo(c1, c2, p1);
        angle = next;
    }
}

void Path::closePath() {
    if (!hasCurrent_) return;
    elements_.push_back({Kind::Close, {}});
    current_ = start_;
}

void Path::append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // The other path's elements are added as they stand, with no joining line; an empty path
    // leaves this path's start and pen unchanged.
    if (other.hasCurrent_) {
        start_ = other.start_;
        current_ = other.current_;
        hasCurrent_ = true;
    }
}

void Path::addRect(const Rect& r) {
    Rect s = r.standardized();
    moveTo({s.minX(), s.minY()});
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    closePath();
}

void Path::addRoundedRect(const Rect& r, const CornerRadii& radii) {
    Rect s = r.standardized();
    // Each radius is clamped to 0...half the shorter side: a 100 × 40 rect with radius 30 gets
    // corners of 20.
    double limit = std::min(s.width(), s.height()) / 2;
    auto cut = [&](double v) { return std::clamp(v, 0.0, limit); };
    double tl = cut(radii.topLeft), tr = cut(radii.topRight);
    double br = cut(radii.bottomRight), bl = cut(radii.bottomLeft);
    double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
    // Traced in increasing-angle order from just after the top-left corner; a zero radius skips
    // its arc, so the two edges meet at the corner.
    moveTo({x0 + tl, y0});
    lineTo({x1 - tr, y0});
    if (tr > 0) addArc({x1 - tr, y0 + tr}, tr, -M_PI / 2, 0);
    lineTo({x1, y1 - br});
    if (br > 0) addArc({x1 - br, y1 - br}, br, 0, M_PI / 2);
    lineTo({x0 + bl, y1});
    if (bl > 0) addArc({x0 + bl, y1 - bl}, bl, M_PI / 2, M_PI);
    lineTo({x0, y0 + tl});
    if (tl > 0) addArc({x0 + tl, y0 + tl}, tl, M_PI, 3 * M_PI / 2);
    closePath();
}

void Path::addEllipse(const Rect& r) {
    Rect s = r.standardized();
    // An empty box adds nothing.
    if (s.isEmpty()) return;
    // A unit circle stretched to the box.
    Path circle = arc({0, 0}, 1, 0, 2 * M_PI);
    circle.closePath();
    // Half the width and height become the radii, and the middle of the box becomes the centre.
    AffineTransform fit = AffineTransform::scaling(s.width() / 2, s.height() / 2)
                              .concat(AffineTransform::translation(s.midX(), s.midY()));
    append(circle.applying(fit));
}

Rect Path::bounds() const {
    // An empty path gives the empty rect without touching Cairo.
    if (elements_.empty()) return {};
    cairo_t* cr = scratchContext();
    addTo(cr);
    double x0, y0, x1, y1;
    // Cairo's path extents cover the path's geometry, curves included, with no stroke width.
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // Cleared so that no path is left in the thread's scratch context.
    cairo_new_path(cr);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Path::contains(Point p, FillRule rule) const {
    if (elements_.empty()) return false;
    cairo_t* cr = scratchContext();
    addTo(cr);
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_new_path(cr);
    return inside;
}

Path Path::applying(const AffineTransform& t) const {
    // Copies the path, then moves start_ and current_ with the points, so later additions continue
    // from the transformed pen.
    Path out = *this;
    for (Element& e : out.elements_)
        for (Point& p : e.points) p = t.apply(p);
    out.start_ = t.apply(start_);
    out.current_ = t.apply(current_);
    return out;
}

// Appends to the context's current path without clearing it first.
void Path::addTo(cairo_t* cr) const {
    for (const Element& e : elements_) {
        switch (e.kind) {
        case Kind::Move:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Kind::Line:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Kind::Curve:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace kit
