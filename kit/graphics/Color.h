#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

/// An sRGB colour with straight (not premultiplied) alpha, each component from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    /// A grey of the given white level.
    static constexpr Color gray(double white, double a = 1) { return {white, white, white, a}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    /// Reads "RRGGBB", "RRGGBBAA", "RGB" or "RGBA" in hexadecimal; every "#" is ignored. Short forms
    /// repeat each digit ("F80" is "FF8800"). Other lengths give no colour.
    static std::optional<Color> fromHex(std::string_view text);
    /// Reads one channel: a hexadecimal number scanned from the start (stopping at the first
    /// non-digit; none reads as 0), divided by 255 in single precision.
    static double channelFromHex(std::string_view digits);
    /// "#RRGGBB" with upper-case digits; each component is scaled by 255 and cut towards zero.
    std::string hexString() const;

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    /// Brightness, hue and saturation of the hue-saturation-brightness model, each from 0 to 1.
    double brightness() const;
    double saturation() const;
    double hue() const;

    constexpr bool operator==(const Color&) const = default;
};

} // namespace kit
