/*
 * Plain two-component point arithmetic: sums, differences, scaling by a factor, memberwise
 * equality and straight-line distance.
 */
#pragma once

#include <cmath>

namespace kit {

/// A position in points, y growing downwards.
struct Point {
    double x = 0;
    double y = 0;

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(double k) const { return {x * k, y * k}; }
    constexpr Point& operator+=(Point o) { return *this = *this + o; }
    constexpr Point& operator-=(Point o) { return *this = *this - o; }
    constexpr bool operator==(const Point&) const = default;

    // std::hypot avoids overflow and underflow in the squared differences; for example, (0,0) to
    // (3,4) gives 5.
    double distanceTo(Point o) const { return std::hypot(x - o.x, y - o.y); }
};

} // namespace kit
