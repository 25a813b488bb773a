#pragma once

#include "kit/views/IndexPath.h"
#include "kit/views/ScrollViewDelegate.h"

#include <cstddef>
#include <memory>

namespace kit {

class TableView;
class View;

/// How tall a table's rows and section headers are, the header views, and what a tap on a row does.
/// Every operation is optional.
class TableViewDelegate : public ScrollViewDelegate {
public:
    /// The table's `rowHeight` unless answered.
    virtual double tableViewHeightForRowAtIndexPath(TableView& tableView, IndexPath indexPath);
    virtual double tableViewHeightForHeaderInSection(TableView&, size_t) { return 0; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, size_t) { return nullptr; }
    /// A tap on a row outside any control in it.
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
};

} // namespace kit
