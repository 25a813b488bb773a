#pragma once

#include "app/settings/SettingsListViewController.h"

#include <memory>
#include <vector>

namespace velmora {

class LanguageSetting;

/// The list of interface languages; a tap switches the language at once and every screen follows.
/// Main thread only.
class LanguageViewController : public SettingsListViewController {
public:
    LanguageViewController();

    /// Puts the current language's row in the middle.
    void viewWillAppear(bool animated) override;
    /// Keeps its rows where they are when the language changes.
    bool isLanguageListScreen() const override { return true; }

    const std::vector<std::shared_ptr<LanguageSetting>>& languages() const { return languages_; }

    size_t tableViewNumberOfRowsInSection(kit::TableView& tableView, size_t section) override;
    std::shared_ptr<kit::TableViewCell> tableViewCellForRowAtIndexPath(kit::TableView& tableView,
                                                                       kit::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView& tableView, kit::IndexPath indexPath) override;

private:
    std::vector<std::shared_ptr<LanguageSetting>> languages_;
};

} // namespace velmora
