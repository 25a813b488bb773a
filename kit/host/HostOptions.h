#pragma once

#include "kit/foundation/Expected.h"
#include "kit/views/DeviceProfile.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

/// How the program is shown: which device it pretends to be, which way up, at which scale.
struct HostOptions {
    DeviceProfile profile = DeviceProfile::phone();
    Orientation orientation = Orientation::Portrait;
    /// The scale asked for with `--scale` (also in `profile`); without it a desktop window takes the
    /// desktop's scale.
    std::optional<double> scale;

    /// Reads `--device phone|small-phone|tablet`, `--landscape` and `--scale N` (1 to 4; also as
    /// `--scale=N` and `--device=NAME`). Unknown arguments and bad values are errors.
    static Expected<HostOptions> parse(const std::vector<std::string>& arguments);
    /// The options above, one per line, for the program's help.
    static std::string optionsHelp();
};

} // namespace kit
