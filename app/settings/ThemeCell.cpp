/*
 * A theme row on MenuCell with a large VLThemeButton. setTheme titles it with the localized theme
 * name and selects it against the theme handler's current theme. setThemeProperties colours it
 * from the theme's dictionary. A tap makes the theme current and sends its export string to
 * analytics.
 */
#include "app/settings/ThemeCell.h"

#include "core/services/Analytics.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "ui/buttons/VLThemeButton.h"
#include "ui/style/Hexa.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/ThemeHandler.h"

namespace velmora {

namespace {

kit::Color colorOf(const kit::Dictionary& properties, const std::string& key) {
    auto found = properties.find(key);
    // A missing key, a non-string value or an unparsable hex string each give a clear colour
    // instead of failing.
    if (found == properties.end() || !found->second.isString()) return kit::Color::clear();
    return Hexa::colorWithHexaString(found->second.asString()).value_or(kit::Color::clear());
}

VLThemeButton& themeButton(const std::shared_ptr<VLIconButton>& button) {
    // The unchecked cast holds because the constructor always installs a VLThemeButton.
    return static_cast<VLThemeButton&>(*button);
}

} // namespace

ThemeCell::ThemeCell()
    : MenuCell(kReuseIdentifier, std::make_shared<VLThemeButton>(), kButtonSize) {
    themeButton(button()).setMiniTilesSize(ScreenTraits::isTablet() ? 24 : 16);
}

double ThemeCell::heightWithTitleConstraintToWidth(const std::string& title, double width) {
    return heightWithTitleConstraintToWidthSize(title, width, kButtonSize);
}

void ThemeCell::setTheme(const std::string& name) {
    theme_ = name;
    button()->setTitle(Localization::sharedInstance().localizedString(name));
    refreshSelection();
}

void ThemeCell::setThemeProperties(const kit::Dictionary& properties) {
    themeButton(button()).setMainColor(colorOf(properties, "player_1_color"));
    themeButton(button()).setSecondaryColor(colorOf(properties, "player_2_color"));
    button()->refreshColors();
}

void ThemeCell::prepareForReuse() {
    MenuCell::prepareForReuse();
    button()->refreshColors();
    refreshSelection();
}

void ThemeCell::refreshSelection() {
    button()->setSelected(theme_ == ThemeHandler::sharedInstance()->theme());
}

void ThemeCell::buttonTapped() {
    auto handler = ThemeHandler::sharedInstance();
    // The theme is set before the export string is read, so analytics receives the new theme.
    handler->setTheme(theme_);
    Services::analytics()->setTheme(handler->themeExportString());
}

} // namespace velmora
