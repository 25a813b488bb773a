#pragma once

#include <vector>

#include "kit/graphics/Color.h"

namespace kit {

/// Colours at positions from 0 to 1 along a gradient.
struct Gradient {
    struct Stop {
        double location;
        Color color;
    };
    std::vector<Stop> stops;
};

} // namespace kit
