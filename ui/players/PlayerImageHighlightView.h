#pragma once

#include "kit/graphics/Color.h"
#include "kit/views/View.h"

#include <optional>

namespace velmora {

/// The ring around an avatar that marks the player whose turn it is: three quarters of a circle, open
/// below. Hidden (layer opacity 0) until first highlighted. Main thread only.
class PlayerImageHighlightView : public kit::View {
public:
    static constexpr const char* kShowAnimationKey = "show";
    static constexpr const char* kHideAnimationKey = "hide";

    PlayerImageHighlightView();

    void drawRect(kit::Context& context, const kit::Rect& rect) override;

    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double lineWidth);
    const std::optional<kit::Color>& color() const { return color_; }
    void setColor(std::optional<kit::Color> color);
    bool isHighlighted() const { return highlight_; }
    /// Stores the flag only.
    void setHighlight(bool highlight) { highlight_ = highlight; }
    /// Pops the ring in, shrinks and fades it out, or shows or hides it at once.
    void setHighlightAnimated(bool highlight, bool animated);

private:
    bool highlight_ = false;
    double lineWidth_ = 0;
    std::optional<kit::Color> color_;
};

} // namespace velmora
