#pragma once

namespace kit {

/// A width and a height in points.
struct Size {
    double width = 0;
    double height = 0;

    constexpr Size operator*(double k) const { return {width * k, height * k}; }
    constexpr bool operator==(const Size&) const = default;
    /// True when either side is zero or negative: nothing can be drawn into it.
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
};

} // namespace kit
