#pragma once

#include <functional>
#include <optional>

namespace kit {

/// The scale the desktop draws its windows at (2 on a HiDPI screen), for windows whose scale the
/// user did not choose.
class DesktopScale {
public:
    using EnvironmentReader = std::function<const char*(const char*)>;

    static constexpr double kMinScale = 1;
    static constexpr double kMaxScale = 4;
    /// The dots per inch of a screen at scale 1.
    static constexpr double kBaseDpi = 96;

    /// The toolkits' scale variables first (GDK_SCALE, then QT_SCALE_FACTOR), else the display's
    /// dots per inch (the desktop's font DPI where it sets one) over 96, rounded down to a quarter;
    /// always between 1 and 4, and 1 when nothing is known.
    static double resolve(const EnvironmentReader& environment, std::optional<double> displayDpi);
};

} // namespace kit
