/*
 * Records a view's superview (weakly), its index among the siblings, and its frame, alpha and
 * hidden flag. Place and look are put back in two separate steps, so a caller can restore one
 * without the other.
 */
#include "kit/views/ViewPlacement.h"

#include "kit/views/View.h"

#include <algorithm>

namespace kit {

ViewPlacement ViewPlacement::of(const View& view) {
    ViewPlacement p;
    if (View* parent = view.superview()) {
        p.superview = parent->weak_from_this();
        p.hadSuperview = true;
        const auto& siblings = parent->subviews();
        auto it =
            std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == &view; });
        // The view's position among its parent's subviews, e.g. 2 for the third subview.
        p.index = static_cast<std::size_t>(it - siblings.begin());
    }
    p.frame = view.frame();
    p.alpha = view.alpha();
    p.hidden = view.isHidden();
    return p;
}

void ViewPlacement::restorePlace(View& view) const {
    auto parent = superview.lock();
    // No superview was recorded, or it has been destroyed: the view leaves any superview it has
    // now.
    if (!parent) {
        view.removeFromSuperview();
        return;
    }
    // Already back in the recorded superview: its current index is kept.
    if (view.superview() == parent.get()) return;
    parent->insertSubviewAt(view.shared_from_this(), index);
}

void ViewPlacement::restoreLook(View& view) const {
    view.setFrame(frame);
    view.setAlpha(alpha);
    view.setHidden(hidden);
}

} // namespace kit
