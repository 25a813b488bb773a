/*
 * Derives variant names from base strings: an image name for the current screen size, and an
 * identifier with "r" inserted.
 */
#include "ui/text/NameVariants.h"

#include <algorithm>

#include "ui/style/ScreenTraits.h"

namespace velmora::NameVariants {

std::string scaledImageName(const std::string& name) {
    if (ScreenTraits::isTablet()) return name;
    kit::Size size = ScreenTraits::size();
    return std::max(size.width, size.height) == 667 ? name + "-667h" : name;
}

std::string invertID(const std::string& identifier) {
    size_t dash = identifier.find('-');
    if (dash == std::string::npos) return identifier + "r";
    // Only the first dash counts and it stays with the tail: "a-b-c" gives "a" + "r" + "-b-c" =
    // "ar-b-c"; an empty identifier gives "r".
    return identifier.substr(0, dash) + "r" + identifier.substr(dash);
}

} // namespace velmora::NameVariants
