/*
 * Draws one small square whose fill and border follow its enable and highlight flags. Each setter
 * stores its value and redraws, and a frame change scales the corners and border to the new width.
 */
#include "game_screen/cards/MicroTileLayer.h"

#include "core/services/Services.h"
#include "ui/animation/VLAnimation.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

kit::Color orClear(const MicroTileLayer::Color& color) {
    return color.value_or(kit::Color::clear());
}

} // namespace

MicroTileLayer::MicroTileLayer() {
    refreshBackground();
}

void MicroTileLayer::setFrame(const kit::Rect& frame) {
    kit::Layer::setFrame(frame);
    float width = static_cast<float>(frame.size.width);
    // Both are an eighth of the width, at least 1: the ceiling for the corners and the floor for
    // the border. A width of 10 gives radius 2 and border 1.
    setCornerRadius(std::max(std::ceil(width / 8.0f), 1.0f));
    setBorderWidth(std::max(std::floor(width / 8.0f), 1.0f));
}

void MicroTileLayer::setHighlight(bool highlight) {
    // Unchanged values return early, so the pulse plays only on a real change.
    if (highlight_ == highlight) return;
    highlight_ = highlight;
    addAnimation(VLAnimation::tapFeedbackAnimationWithScale(1.1));
    refreshBackground();
}

void MicroTileLayer::setEnable(bool enable) {
    if (enable_ == enable) return;
    enable_ = enable;
    refreshBackground();
}

void MicroTileLayer::setColor(Color color) {
    color_ = std::move(color);
    refreshBackground();
}

void MicroTileLayer::refreshBackground() {
    // Uses the theme's unfortifiable-tile colour, or clear if the theme has none; it serves as the
    // disabled outline and as the unhighlighted fill.
    auto neutral = orClear(StyleSheet::sharedInstance()->unfortifiableTileColor());
    if (!enable_) {
        setBackgroundColor(kit::Color::clear());
        setBorderColor(neutral);
    } else {
        setBackgroundColor(highlight_ ? orClear(color_) : neutral);
        setBorderColor(kit::Color::clear());
    }
}

} // namespace velmora
