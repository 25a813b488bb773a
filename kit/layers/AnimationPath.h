#pragma once

#include "kit/graphics/Point.h"

#include <vector>

namespace kit {

/// A path that a keyframe animation moves a point along: a start and cubic segments.
struct AnimationPath {
    struct Segment {
        Point control1;
        Point control2;
        Point end;
    };

    Point start;
    std::vector<Segment> segments;

    static AnimationPath cubic(Point from, Point control1, Point control2, Point to) {
        return {from, {{control1, control2, to}}};
    }
    void lineTo(Point p) {
        Point from = segments.empty() ? start : segments.back().end;
        segments.push_back({from + (p - from) * (1.0 / 3), from + (p - from) * (2.0 / 3), p});
    }
    /// The point of segment i at parameter t (0...1).
    Point pointOnSegment(std::size_t i, double t) const;
};

} // namespace kit
