/*
 * Evaluates one cubic Bézier segment from the previous segment's end; an index past the last gives
 * the path's final point.
 */
#include "kit/layers/AnimationPath.h"

namespace kit {

Point AnimationPath::pointOnSegment(std::size_t i, double t) const {
    if (i >= segments.size()) return segments.empty() ? start : segments.back().end;
    Point p0 = i == 0 ? start : segments[i - 1].end;
    const Segment& s = segments[i];
    // At t = 0.5 the four weights are 1/8, 3/8, 3/8, 1/8.
    double u = 1 - t;
    return p0 * (u * u * u) + s.control1 * (3 * u * u * t) + s.control2 * (3 * u * t * t) +
           s.end * (t * t * t);
}

} // namespace kit
