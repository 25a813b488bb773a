/*
 * Draws the difficulty slider's knob as a disc with a thin border and a soft shadow in the style
 * sheet's text colour. It stays round because the corner radius is recomputed whenever the frame
 * is set.
 */
#include "app/dialogs/AILevelKnob.h"

#include "core/services/Services.h"
#include "kit/layers/Layer.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>

namespace velmora {

AILevelKnob::AILevelKnob() {
    setUserInteractionEnabled(false);
    auto style = StyleSheet::sharedInstance();
    const kit::Color text = style->textColor().value_or(kit::Color::black());
    layer()->setShadowOffset({0, 0});
    layer()->setShadowRadius(1);
    layer()->setShadowOpacity(0.4);
    layer()->setShadowColor(text);
    layer()->setBorderColor(text.withAlpha(0.5));
    layer()->setBorderWidth(1);
    if (auto background = style->backgroundColor()) setBackgroundColor(*background);
}

void AILevelKnob::setFrame(const kit::Rect& frame) {
    kit::View::setFrame(frame);
    // The radius is half the shorter side, rounded, so a 20 × 20 frame gets radius 10.
    layer()->setCornerRadius(std::round(std::min(frame.width(), frame.height()) / 2));
}

} // namespace velmora
