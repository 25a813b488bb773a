/*
 * A theme choice button. Its icon square shows a ThemeIconView drawn from a main and a secondary
 * colour, which is replaced by a tinted selection mark while the button is selected. After the
 * icon button has framed the icon, layoutSubviews resizes both icons to the mini tile size, 24 on
 * a tablet and 16 on a phone. A tap plays the valid sound instead of the menu sound when
 * playValidSoundOnTap_ is set.
 */
#include "ui/buttons/VLThemeButton.h"

#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/views/ImageView.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeIconView.h"

namespace velmora {

VLThemeButton::VLThemeButton(const kit::Rect& frame)
    : VLIconButton(frame)
    , miniTilesSize_(ScreenTraits::isTablet() ? 24 : 16)
    , themeIcon_(std::make_shared<ThemeIconView>())
    , selectedThemeIcon_(std::make_shared<kit::ImageView>()) {
    setIconView(themeIcon_);
    selectedThemeIcon_->setContentMode(kit::ContentMode::Center);
    // Called again here because the base constructor's call does not reach this override; without
    // it the selection mark would have no image.
    refreshColors();
}

void VLThemeButton::setMainColor(const kit::Color& color) {
    mainColor_ = color;
    themeIcon_->setMainColor(color);
    // A new colour only shows after a redraw, so each colour setter asks for one.
    themeIcon_->setNeedsDisplay();
}

void VLThemeButton::setSecondaryColor(const kit::Color& color) {
    secondaryColor_ = color;
    themeIcon_->setSecondaryColor(color);
    themeIcon_->setNeedsDisplay();
}

void VLThemeButton::setMiniTilesSize(double size) {
    miniTilesSize_ = size;
    setNeedsLayout();
}

void VLThemeButton::setSelected(bool selected) {
    VLIconButton::setSelected(selected);
    // This runs after the base call has recoloured the title. setIconView removes the other icon
    // and requests a layout, which resizes the new one.
    setIconView(selected ? std::static_pointer_cast<kit::View>(selectedThemeIcon_)
                         : std::static_pointer_cast<kit::View>(themeIcon_));
}

void VLThemeButton::refreshColors() {
    VLIconButton::refreshColors();
    selectedThemeIcon_->setImage(
        Icons::iconNamedTint("selected-icon", StyleSheet::sharedInstance()->lightTextColor()));
}

void VLThemeButton::playSound() {
    if (playValidSoundOnTap_)
        Services::soundManager()->playValid();
    else
        VLIconButton::playSound();
}

void VLThemeButton::layoutSubviews() {
    VLIconButton::layoutSubviews();
    // Bounds change about the centre, where the icon button's layout put the icon.
    themeIcon_->setBounds({0, 0, miniTilesSize_, miniTilesSize_});
    // Both icons share one size, so swapping them does not change the icon's footprint.
    selectedThemeIcon_->setBounds(themeIcon_->bounds());
}

} // namespace velmora
