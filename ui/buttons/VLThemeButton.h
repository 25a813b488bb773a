#pragma once

#include "kit/graphics/Color.h"
#include "ui/buttons/VLIconButton.h"

#include <memory>

namespace kit {
class ImageView;
}

namespace velmora {

class ThemeIconView;

/// A row of the themes screen: an icon button whose icon shows a theme's two colours (a tick once
/// chosen) and whose tap plays the "valid" sound.
class VLThemeButton : public VLIconButton {
public:
    explicit VLThemeButton(const kit::Rect& frame = {});

    const kit::Color& mainColor() const { return mainColor_; }
    void setMainColor(const kit::Color& color);
    const kit::Color& secondaryColor() const { return secondaryColor_; }
    void setSecondaryColor(const kit::Color& color);
    /// The side of the theme icon.
    double miniTilesSize() const { return miniTilesSize_; }
    void setMiniTilesSize(double size);
    bool playValidSoundOnTap() const { return playValidSoundOnTap_; }
    void setPlayValidSoundOnTap(bool on) { playValidSoundOnTap_ = on; }

    const std::shared_ptr<ThemeIconView>& themeIcon() const { return themeIcon_; }
    const std::shared_ptr<kit::ImageView>& selectedThemeIcon() const { return selectedThemeIcon_; }

    /// Selected rows show the tick in place of the colours.
    void setSelected(bool selected) override;
    void refreshColors() override;
    /// "valid" when `playValidSoundOnTap`, whatever `shouldPlaySound` says; else the menu rule.
    void playSound() override;
    void layoutSubviews() override;

private:
    bool playValidSoundOnTap_ = true;
    kit::Color mainColor_ = kit::Color::clear();
    kit::Color secondaryColor_ = kit::Color::clear();
    double miniTilesSize_;
    std::shared_ptr<ThemeIconView> themeIcon_;
    std::shared_ptr<kit::ImageView> selectedThemeIcon_;
};

} // namespace velmora
