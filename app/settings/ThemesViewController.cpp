/*
 * The themes list. The constructor copies the handler's theme names and their property
 * dictionaries into parallel vectors indexed by row, and each row's ThemeCell takes its name and
 * properties from the same index. A theme-changed notification triggers refreshColors, so every
 * row follows the new theme.
 */
#include "app/settings/ThemesViewController.h"

#include "app/settings/ThemeCell.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/TableView.h"
#include "ui/style/ThemeHandler.h"

namespace velmora {

ThemesViewController::ThemesViewController() {
    setTitleKey("themes");
    auto handler = ThemeHandler::sharedInstance();
    themes_ = handler->themes();
    for (const auto& theme : themes_)
        themesProperties_.push_back(handler->propertiesForTheme(theme).value_or(kit::Dictionary{}));
    themeObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        ThemeHandler::kThemeChangedNotification, nullptr,
        [this](const kit::Notification&) { refreshColors(); });
}

size_t ThemesViewController::tableViewNumberOfRowsInSection(kit::TableView&, size_t) {
    return themes_.size();
}

std::shared_ptr<kit::TableViewCell>
ThemesViewController::tableViewCellForRowAtIndexPath(kit::TableView& tableView, kit::IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<ThemeCell>(tableView.dequeueReusableCell(ThemeCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ThemeCell>();
    cell->setTheme(themes_.at(indexPath.row()));
    cell->setThemeProperties(themesProperties_.at(indexPath.row()));
    return cell;
}

double ThemesViewController::tableViewHeightForRowAtIndexPath(kit::TableView& tableView,
                                                              kit::IndexPath indexPath) {
    // Measured from the localized name, the same text that setTheme puts on the button.
    return ThemeCell::heightWithTitleConstraintToWidth(
        Localization::sharedInstance().localizedString(themes_.at(indexPath.row())),
        tableView.bounds().size.width);
}

} // namespace velmora
