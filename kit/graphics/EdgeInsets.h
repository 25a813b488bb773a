#pragma once

namespace kit {

/// Distances inwards from each edge of a rectangle, in points.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr bool operator==(const EdgeInsets&) const = default;
};

} // namespace kit
