/*
 * Turns the bundle's splash star list into square frames for a logo of a given side. The
 * file-reading entry finds and parses the property list and hands the value to the list-taking
 * entry. That entry walks the list's dictionaries, reads each "position" string and "size" number,
 * scales both from 100 units, and centres a square of that side on the point.
 */
#include "app/splash/SplashStars.h"

#include "kit/formats/PropertyList.h"
#include "kit/foundation/Bundle.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace velmora::SplashStars {

namespace {

// The list's points are written "{x, y}"; anything else reads as the origin.
kit::Point pointFromString(const std::string& text) {
    double x = 0;
    double y = 0;
    // Blanks in the format match any spacing, so "{12,3.5}" and " { 12 , 3.5 } " both parse; a
    // partial match gives the origin.
    if (std::sscanf(text.c_str(), " { %lf , %lf }", &x, &y) != 2) return {};
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    return {x, y};
}

// Scaled from the list's 100-unit square and rounded in single precision, halves away from zero.
double scaled(double units, double logoSize) {
    // Example: 39 units on a 128-point logo is 49.92, which rounds to 50.
    return std::round(static_cast<float>(units * logoSize / 100));
}

} // namespace

std::vector<kit::Rect> starFramesForLogoSize(double logoSize) {
    std::vector<kit::Rect> frames;
    const auto path = kit::Bundle::sharedInstance().pathForResource("stars", "plist", "splash");
    if (!path) return frames;
    const auto list = kit::PropertyList::readFile(*path);
    if (!list) return frames;
    return starFramesFromListForLogoSize(list.value(), logoSize);
}

std::vector<kit::Rect> starFramesFromListForLogoSize(const kit::Value& list, double logoSize) {
    std::vector<kit::Rect> frames;
    if (!list.isArray()) return frames;
    for (const auto& entry : list.asArray()) {
        if (!entry.isDictionary()) continue;
        const kit::Point position = pointFromString(entry["position"].asString());
        const double size = entry["size"].asDouble();
        const double side = std::isfinite(size) ? scaled(size, logoSize) : 0;
        const double x = scaled(position.x, logoSize);
        const double y = scaled(position.y, logoSize);
        // Example on a 128-point logo: size 5 gives a side of 6 and position {50, 50} gives a
        // centre of 64, so the frame is (61, 61, 6, 6).
        frames.push_back({x - side / 2, y - side / 2, side, side});
    }
    return frames;
}

} // namespace velmora::SplashStars
