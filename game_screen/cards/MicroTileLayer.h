#pragma once

#include "kit/graphics/Color.h"
#include "kit/layers/Layer.h"

#include <memory>
#include <optional>

namespace velmora {

/// One square of a plays-left row (and of the extra-plays counter): an outline when disabled, a
/// neutral fill when enabled, the player's colour when also highlighted. Main thread only.
class MicroTileLayer : public kit::Layer {
public:
    using Color = std::optional<kit::Color>;

    static std::shared_ptr<MicroTileLayer> make() { return std::make_shared<MicroTileLayer>(); }
    MicroTileLayer();

    /// Rounds the corners and sets the border width from the new width.
    void setFrame(const kit::Rect& frame) override;

    bool isHighlighted() const { return highlight_; }
    /// A change pulses the square and redraws it.
    void setHighlight(bool highlight);
    bool isEnabled() const { return enable_; }
    void setEnable(bool enable);
    void enable() { setEnable(true); }
    void disable() { setEnable(false); }
    const Color& color() const { return color_; }
    void setColor(Color color);

    /// Draws the look of the current flags in the current theme.
    void refreshBackground();

private:
    bool highlight_ = false;
    bool enable_ = false;
    Color color_;
};

} // namespace velmora
