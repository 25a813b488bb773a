#pragma once

#include "app/settings/ButtonSettingCell.h"

namespace velmora {

/// The themes row: its button shows the current theme's two player colours.
class ThemeButtonSettingCell : public ButtonSettingCell {
public:
    static constexpr const char* kReuseIdentifier = "ThemeButtonSettingCell";

    ThemeButtonSettingCell();

    void setSettingType(SettingType type) override;
    void prepareForReuse() override;

private:
    void refreshThemeColors();
};

} // namespace velmora
