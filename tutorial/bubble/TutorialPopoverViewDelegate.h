#pragma once

#include "kit/graphics/Point.h"

#include <vector>

namespace velmora {

class TutorialHint;

/// What the hint bubble asks of the tutorial screen.
class TutorialPopoverViewDelegate {
public:
    virtual ~TutorialPopoverViewDelegate() = default;
    /// The user tapped the bubble while it takes taps.
    virtual void popoverTapped() = 0;
    /// The points the arrows point at, in the bubble's superview.
    virtual std::vector<kit::Point> positionsFromHint(const TutorialHint& hint) = 0;
    /// Where the panel's left edge normally lies.
    virtual double gameboardOriginX() = 0;
};

} // namespace velmora
