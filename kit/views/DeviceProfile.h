#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Size.h"

namespace kit {

/// The kind of device the interface lays itself out for.
enum class Idiom { Unspecified, Phone, Tablet };

/// Which way up the interface is shown.
enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

bool isLandscape(Orientation orientation);
bool isPortrait(Orientation orientation);

/// A device the game can pretend to run on: idiom, screen size in points (portrait) and scale.
struct DeviceProfile {
    std::string name;
    Idiom idiom = Idiom::Phone;
    Size portraitSize;
    double scale = 2;

    static DeviceProfile phone();
    static DeviceProfile smallPhone();
    static DeviceProfile tablet();
    /// The profiles by their command-line names: "phone", "small-phone", "tablet".
    static const std::vector<DeviceProfile>& all();
    static std::optional<DeviceProfile> named(std::string_view name);

    /// The screen size in points when shown in the given orientation.
    Size screenSize(Orientation orientation) const;

    bool operator==(const DeviceProfile&) const = default;
};

} // namespace kit
