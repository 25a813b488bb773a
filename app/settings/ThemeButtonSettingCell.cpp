/*
 * The themes row of the settings list: a button row whose VLThemeButton takes the style sheet's
 * two player colours. The colours are reread when the type is set and when the cell is reused, so
 * a theme change shows once rows are redrawn.
 */
#include "app/settings/ThemeButtonSettingCell.h"

#include "core/services/Services.h"
#include "ui/buttons/VLThemeButton.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

ThemeButtonSettingCell::ThemeButtonSettingCell()
    : ButtonSettingCell(kReuseIdentifier, std::make_shared<VLThemeButton>()) {}

void ThemeButtonSettingCell::setSettingType(SettingType type) {
    ButtonSettingCell::setSettingType(type);
    refreshThemeColors();
}

void ThemeButtonSettingCell::prepareForReuse() {
    ButtonSettingCell::prepareForReuse();
    refreshThemeColors();
}

void ThemeButtonSettingCell::refreshThemeColors() {
    auto themeButton = std::dynamic_pointer_cast<VLThemeButton>(button());
    // Only a VLThemeButton carries the two colours; any other button is left as it is.
    if (!themeButton) return;
    auto sheet = StyleSheet::sharedInstance();
    themeButton->setMainColor(sheet->player1Color().value_or(kit::Color::clear()));
    themeButton->setSecondaryColor(sheet->player2Color().value_or(kit::Color::clear()));
}

} // namespace velmora
