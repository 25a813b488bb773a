#pragma once

#include "kit/views/TableViewDataSource.h"
#include "kit/views/TableViewDelegate.h"
#include "ui/screens/VLScrollViewController.h"

#include <memory>

namespace kit {
class TableView;
}

namespace velmora {

/// A settings screen that is one list of choices, top aligned, that bounces even when short. The
/// subclass answers for the rows. Main thread only.
class SettingsListViewController : public VLScrollViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
public:
    void viewDidLoad() override;

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

private:
    std::shared_ptr<kit::TableView> tableView_;
};

} // namespace velmora
