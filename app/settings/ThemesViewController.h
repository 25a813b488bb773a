#pragma once

#include "app/settings/SettingsListViewController.h"
#include "kit/foundation/Observation.h"
#include "kit/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

/// The list of colour themes, as offered when the screen was made; a tap applies one at once and
/// every row follows the new colours. Main thread only.
class ThemesViewController : public SettingsListViewController {
public:
    ThemesViewController();

    const std::vector<std::string>& themes() const { return themes_; }

    size_t tableViewNumberOfRowsInSection(kit::TableView& tableView, size_t section) override;
    std::shared_ptr<kit::TableViewCell> tableViewCellForRowAtIndexPath(kit::TableView& tableView,
                                                                       kit::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView& tableView, kit::IndexPath indexPath) override;

private:
    std::vector<std::string> themes_;
    std::vector<kit::Dictionary> themesProperties_;
    kit::Observation themeObservation_;
};

} // namespace velmora
