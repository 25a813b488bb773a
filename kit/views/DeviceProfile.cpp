/*
 * Defines the built-in device profiles and turns a profile's portrait screen size into the size
 * for a given orientation.
 */
#include "kit/views/DeviceProfile.h"

namespace kit {

bool isLandscape(Orientation orientation) {
    return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
}

// Upside-down portrait counts as portrait: anything not landscape is.
bool isPortrait(Orientation orientation) { return !isLandscape(orientation); }

DeviceProfile DeviceProfile::phone() { return {"phone", Idiom::Phone, {375, 667}, 2}; }

DeviceProfile DeviceProfile::smallPhone() { return {"small-phone", Idiom::Phone, {320, 568}, 2}; }

DeviceProfile DeviceProfile::tablet() { return {"tablet", Idiom::Tablet, {768, 1024}, 2}; }

const std::vector<DeviceProfile>& DeviceProfile::all() {
    // Built once on first use; named searches this list by exact name and returns the first match.
    static const std::vector<DeviceProfile> profiles{phone(), smallPhone(), tablet()};
    return profiles;
}

std::optional<DeviceProfile> DeviceProfile::named(std::string_view name) {
    for (const auto& profile : all())
        if (profile.name == name) return profile;
    return std::nullopt;
}

Size DeviceProfile::screenSize(Orientation orientation) const {
    // Landscape swaps width and height, so 375 by 667 becomes 667 by 375.
    if (isLandscape(orientation)) return {portraitSize.height, portraitSize.width};
    return portraitSize;
}

} // namespace kit
