#include "ui/buttons/VLButton.h"

#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/layers/Layer.h"
#include "ui/animation/VLAnimation.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

namespace {
constexpr double kDisabledAlpha = 0.6;
} // namespace

VLButton::VLButton(const kit::Rect& frame)
    : kit::Control(frame) {
    setExclusiveTouch(true);
    layer()->setCornerRadius(ScreenTraits::isTablet() ? 6 : 4);
    refreshBackground();
    // The control owns its actions, so the button outlives every call of this one.
    addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { playSound(); });
}

void VLButton::setHighlighted(bool highlighted) {
    if (highlighted == isHighlighted()) return;
    kit::Control::setHighlighted(highlighted);
    refreshBackground();
    animatePress(highlighted);
}

void VLButton::animatePress(bool pressed) {
    kit::Layer& shown = *layer();
    if (pressed) {
        VLAnimation::pressedAnimationOnLayer(shown);
        return;
    }
    // A selected button whose press got lost still springs back; any other lost press pulses.
    const bool force = isSelected() && !VLAnimation::layerHasPressedAnimation(shown);
    if (!VLAnimation::releaseAnimationOnLayerForce(shown, force))
        shown.addAnimation(VLAnimation::tapFeedbackAnimation());
}

void VLButton::setSelected(bool selected) {
    kit::Control::setSelected(selected);
    refreshBackground();
}

void VLButton::setEnabled(bool enabled) {
    // Disabling mid-press lets the press go the usual way rather than leaving the button shrunk.
    if (!enabled && isHighlighted()) setHighlighted(false);
    kit::Control::setEnabled(enabled);
    setAlpha(enabled ? 1 : kDisabledAlpha);
}

void VLButton::refreshBackground() {
    auto sheet = StyleSheet::sharedInstance();
    std::optional<kit::Color> color;
    if (isHighlighted() && !isSelected())
        color = sheet->standardTileColor();
    else if (isSelected())
        color = sheet->player1Color();
    else
        color = sheet->buttonBackgroundColor();
    setBackgroundColor(color.value_or(kit::Color::clear()));
}

void VLButton::refreshColors() {
    refreshBackground();
}

void VLButton::playSound() {
    if (shouldPlaySound_) Services::soundManager()->playMenu();
}

} // namespace velmora
