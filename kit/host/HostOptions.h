#pragma once

#include <string>
#include <vector>

#include "kit/foundation/Expected.h"
#include "kit/views/DeviceProfile.h"

namespace kit {

/// How the program is shown: which device it pretends to be, which way up, at which scale.
struct HostOptions {
    DeviceProfile profile = DeviceProfile::phone();
    Orientation orientation = Orientation::Portrait;

    /// Reads `--device phone|small-phone|tablet`, `--landscape` and `--scale N` (1 to 4; also as
    /// `--scale=N` and `--device=NAME`). Unknown arguments and bad values are errors.
    static Expected<HostOptions> parse(const std::vector<std::string>& arguments);
    static std::string usage(const std::string& program);
};

} // namespace kit
