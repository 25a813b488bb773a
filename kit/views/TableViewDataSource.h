#pragma once

#include "kit/views/IndexPath.h"

#include <cstddef>
#include <memory>

namespace kit {

class TableView;
class TableViewCell;

/// What a table view shows: its sections, their rows and a cell for each row. The table asks only
/// about sections and rows that exist by the counts it was given.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual size_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual size_t tableViewNumberOfRowsInSection(TableView& tableView, size_t section) = 0;
    /// The cell for a row, usually dequeued from the table; none leaves the row empty.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                          IndexPath indexPath) = 0;
};

} // namespace kit
