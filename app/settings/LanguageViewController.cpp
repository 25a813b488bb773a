/*
 * The language list screen. It snapshots the handler's languages once, at construction, and shows
 * one LanguageCell per entry. Each row is sized from the language's name at the table's width. On
 * appearing, the screen scrolls the current language's row to the middle. A language that reaches
 * the handler after construction does not appear on this screen.
 */
#include "app/settings/LanguageViewController.h"

#include "app/settings/LanguageCell.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "kit/views/TableView.h"

namespace velmora {

LanguageViewController::LanguageViewController()
    : languages_(Services::languagesHandler()->languages()) {
    setTitleKey("language");
}

void LanguageViewController::viewWillAppear(bool animated) {
    SettingsListViewController::viewWillAppear(animated);
    const std::string current = Services::languagesHandler()->lang();
    for (size_t row = 0; row < languages_.size(); ++row) {
        // Null entries are skipped and the first match wins. When nothing matches, the scroll
        // position is left as it was.
        if (languages_[row] && languages_[row]->lang() == current) {
            tableView()->scrollToRow({0, row}, kit::ScrollPosition::Middle, false);
            return;
        }
    }
}

size_t LanguageViewController::tableViewNumberOfRowsInSection(kit::TableView&, size_t) {
    return languages_.size();
}

std::shared_ptr<kit::TableViewCell>
LanguageViewController::tableViewCellForRowAtIndexPath(kit::TableView& tableView, kit::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<LanguageCell>(
        tableView.dequeueReusableCell(LanguageCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<LanguageCell>();
    // at() throws for a row past the snapshot, so the row count must come from this same vector.
    cell->setLanguage(languages_.at(indexPath.row()));
    return cell;
}

double LanguageViewController::tableViewHeightForRowAtIndexPath(kit::TableView& tableView,
                                                                kit::IndexPath indexPath) {
    const auto& language = languages_.at(indexPath.row());
    return LanguageCell::heightWithTitleConstraintToWidth(language ? language->name() : std::string(),
                                                          tableView.bounds().size.width);
}

} // namespace velmora
