/*
 * Parses the command-line options that pick the device, the orientation and the pixel scale,
 * stopping at the first unknown argument or bad value with an error of domain "HostOptions", code
 * 1.
 */
#include "kit/host/HostOptions.h"

#include <charconv>

namespace kit {

namespace {

constexpr double kMinScale = 1;
constexpr double kMaxScale = 4;

Error optionError(const std::string& message) {
    return Error{"HostOptions", 1, message};
}

// "--name=value" gives the value; "--name" takes the next argument.
bool takeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               bool& missing) {
    const std::string& arg = args[i];
    if (arg == name) {
        // A bare name given as the last argument sets `missing` but still counts as matched, so
        // the caller reports the missing value rather than an unknown argument.
        if (i + 1 >= args.size()) {
            missing = true;
            return true;
        }
        value = args[++i];
        return true;
    }
    // A prefix match on "name=": "--scale=2" gives "2", while "--scales" does not match.
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

} // namespace

Expected<HostOptions> HostOptions::parse(const std::vector<std::string>& arguments) {
    HostOptions options;
    std::optional<double> scale;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string value;
        bool missing = false;
        if (arguments[i] == "--landscape") {
            options.orientation = Orientation::LandscapeLeft;
        } else if (takeValue(arguments, i, "--device", value, missing)) {
            if (missing) return optionError("--device needs a name: phone, small-phone or tablet");
            auto profile = DeviceProfile::named(value);
            if (!profile)
                return optionError("unknown device '" + value + "': use phone, small-phone or tablet");
            options.profile = *profile;
        } else if (takeValue(arguments, i, "--scale", value, missing)) {
            if (missing) return optionError("--scale needs a number from 1 to 4");
            double parsed = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
            // The whole text must be a number: "2x" stops early and fails, and the negated
            // comparisons also reject NaN.
            if (ec != std::errc() || end != value.data() + value.size() || !(parsed >= kMinScale) ||
                !(parsed <= kMaxScale))
                return optionError("--scale needs a number from 1 to 4, not '" + value + "'");
            scale = parsed;
        } else {
            return optionError("unknown argument '" + arguments[i] + "'");
        }
    }
    // Applied after the loop so that a later --device keeps it: "--scale 2 --device tablet" gives
    // the tablet profile at scale 2.
    if (scale) options.profile.scale = *scale;
    // Kept apart from the profile so a window host can tell a requested scale from the profile's
    // own.
    options.scale = scale;
    return options;
}

std::string HostOptions::optionsHelp() {
    return "      --device=NAME      lay the game out for a device: phone (the default), small-phone\n"
           "                         or tablet\n"
           "      --landscape        show the game the long side across\n"
           "      --scale=N          pixels per point, from 1 to 4 (default: the desktop's scale)\n";
}

} // namespace kit
