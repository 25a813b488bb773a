/*
 * On load, this makes the table and gives it this screen as data source and delegate, through
 * aliasing pointers that share the screen's own ownership. It then installs the table as the
 * scroll view and loads the rows. shared_from_this requires the screen to be owned by a shared_ptr
 * already.
 */
#include "app/settings/SettingsListViewController.h"

#include "kit/views/TableView.h"

namespace velmora {

void SettingsListViewController::viewDidLoad() {
    VLScrollViewController::viewDidLoad();
    auto self = shared_from_this();
    tableView_ = std::make_shared<kit::TableView>();
    tableView_->setDataSource(std::shared_ptr<kit::TableViewDataSource>(self, this));
    tableView_->setDelegate(std::shared_ptr<kit::TableViewDelegate>(self, this));
    setScrollView(tableView_);
    tableView_->setAlwaysBounceVertical(true);
    setScrollViewTopAligned(true);
    tableView_->reloadData();
}

} // namespace velmora
