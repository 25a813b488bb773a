#pragma once

#include "kit/graphics/Color.h"
#include "kit/graphics/Size.h"

namespace kit {

/// A blurred copy of what is drawn, painted beneath it. Offset and blur are in points of the
/// context's base space (the current transform does not turn or stretch them); y grows downwards.
struct Shadow {
    Size offset;
    double blur = 0;
    Color color = Color::black().withAlpha(1.0 / 3);

    bool operator==(const Shadow&) const = default;
};

} // namespace kit
