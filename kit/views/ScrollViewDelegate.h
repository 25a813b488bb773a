#pragma once

namespace kit {

class ScrollView;

/// Hears about a scroll view's movement; every operation is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    /// The content offset changed (by a drag, a glide, an animation or a direct set).
    virtual void scrollViewDidScroll(ScrollView&) {}
};

} // namespace kit
