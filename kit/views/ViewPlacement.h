#pragma once

#include "kit/graphics/Rect.h"

#include <cstddef>
#include <memory>

namespace kit {

class View;

/// Where a view was and how it looked (superview, place among its siblings, frame, alpha, hidden),
/// so a transition that moved it can put it back.
struct ViewPlacement {
    std::weak_ptr<View> superview;
    bool hadSuperview = false;
    std::size_t index = 0;
    Rect frame;
    double alpha = 1;
    bool hidden = false;

    static ViewPlacement of(const View& view);
    /// Puts the view back in its superview at its old place (or out of any when it had none).
    void restorePlace(View& view) const;
    /// Puts back frame, alpha and hidden.
    void restoreLook(View& view) const;
};

} // namespace kit
