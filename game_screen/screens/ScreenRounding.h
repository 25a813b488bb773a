#pragma once

#include <cmath>

namespace velmora {

/// Screen positions round to whole points, halves away from zero, in single precision.
inline double roundPoints(double value) {
    return std::round(static_cast<float>(value));
}

} // namespace velmora
