#pragma once

namespace kit {

/// Radii of the four corners of a rounded rectangle, in points.
struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static constexpr CornerRadii all(double r) { return {r, r, r, r}; }
    constexpr bool operator==(const CornerRadii&) const = default;
};

} // namespace kit
