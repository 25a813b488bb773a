/*
 * Chooses the window scale: a valid GDK_SCALE wins, then a valid QT_SCALE_FACTOR, then the display
 * DPI over 96 rounded down to a quarter and clamped to 1–4, else 1.
 */
#include "kit/host/DesktopScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

constexpr double kDpiSteps = 4; // the DPI-derived scale moves by quarters

std::optional<double> readScale(const char* text) {
    // Null or empty text means the variable is unset.
    if (!text || !*text) return std::nullopt;
    double value = 0;
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, value);
    // Only an entire number parses; trailing text such as "2x" is rejected, and the `!(>=)` form
    // also rejects NaN. An out-of-range value is skipped rather than clamped, so the next source
    // is tried.
    if (ec != std::errc() || stop != end || !(value >= DesktopScale::kMinScale) ||
        !(value <= DesktopScale::kMaxScale))
        return std::nullopt;
    return value;
}

} // namespace

double DesktopScale::resolve(const EnvironmentReader& environment, std::optional<double> displayDpi) {
    for (const char* name : {"GDK_SCALE", "QT_SCALE_FACTOR"}) {
        if (auto scale = readScale(environment(name))) return *scale;
    }
    if (displayDpi && std::isfinite(*displayDpi) && *displayDpi > 0) {
        // 144 DPI gives 144 / 96 · 4 = 6, floored, / 4 = 1.5. 130 DPI gives 5.42, floored to 5, so
        // 1.25.
        const double scale = std::floor(*displayDpi / kBaseDpi * kDpiSteps) / kDpiSteps;
        return std::clamp(scale, kMinScale, kMaxScale);
    }
    return kMinScale;
}

} // namespace kit
