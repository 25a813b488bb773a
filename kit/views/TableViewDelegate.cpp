/*
 * Answers a row's height with the table's rowHeight whenever a delegate does not override it.
 */
#include "kit/views/TableViewDelegate.h"

#include "kit/views/TableView.h"

namespace kit {

double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& tableView, IndexPath) {
    return tableView.rowHeight();
}

} // namespace kit
