/*
 * Converts colours to and from hexadecimal text and derives the hue, saturation and brightness of
 * the colour's red, green and blue. `fromHex` strips '#' characters, expands short forms and reads
 * each two-digit channel through `channelFromHex`, and `hexString` writes the components back with
 * `toByte`.
 */
#include "kit/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kit {
namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int toByte(double component) {
    // Cutting towards zero is what makes a read-then-written two-digit channel come back unchanged.
    double v = std::clamp(component, 0.0, 1.0) * 255.0;
    // For example, 0.5 gives 127.5, which is cut to 127.
    return static_cast<int>(v);
}

} // namespace

double Color::channelFromHex(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        int d = hexDigitValue(c);
        // Scanning stops at the first non-hexadecimal character, so "zz" reads as 0 and "3z" as 3.
        if (d < 0) break;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return static_cast<double>(static_cast<float>(value) / 255.0f);
}

std::optional<Color> Color::fromHex(std::string_view text) {
    std::string digits;
    // The '#' is removed wherever it appears, so "#F#80" reads the same as "F80".
    for (char c : text)
        if (c != '#') digits.push_back(c);
    std::string expanded;
    switch (digits.size()) {
    case 6:
    case 8:
        expanded = digits;
        break;
    case 3:
    case 4:
        // Each short digit is doubled: "F80" becomes "FF8800", and the 4-digit form becomes 8
        // digits, so it gets an alpha channel.
        for (char c : digits) expanded.append(2, c);
        break;
    default:
        return std::nullopt;
    }
    auto channel = [&](size_t i) { return channelFromHex(std::string_view(expanded).substr(i * 2, 2)); };
    double alpha = expanded.size() == 8 ? channel(3) : 1.0;
    return Color{channel(0), channel(1), channel(2), alpha};
}

std::string Color::hexString() const {
    char text[8];
    // Alpha is not written. The 8-byte buffer holds '#', six digits and the terminator.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", toByte(red), toByte(green), toByte(blue));
    return text;
}

double Color::brightness() const { return std::max({red, green, blue}); }

double Color::saturation() const {
    double max = brightness();
    // Black has no saturation, and this check also avoids dividing by zero.
    if (max <= 0) return 0;
    return (max - std::min({red, green, blue})) / max;
}

double Color::hue() const {
    double max = brightness();
    double delta = max - std::min({red, green, blue});
    // Greys, where all three components are equal, report hue 0.
    if (delta <= 0) return 0;
    double h;
    // The sector depends on which component is largest. Pure blue (0, 0, 1) takes the last branch:
    // (0 − 0)/1 + 4 = 4, and 4/6 ≈ 0.667.
    if (max == red)
        h = std::fmod((green - blue) / delta, 6.0);
    else if (max == green)
        h = (blue - red) / delta + 2;
    else
        h = (red - green) / delta + 4;
    h /= 6;
    // fmod keeps the sign, so red with blue above green goes negative: (1, 0, 0.5) gives −0.5/6 ≈
    // −0.083, which wraps to ≈ 0.917.
    return h < 0 ? h + 1 : h;
}

} // namespace kit
