/*
 * Gives each table cell one content view, kept at the cell's full size both by its autoresizing
 * mask and by the cell's own layout.
 */
#include "kit/views/TableViewCell.h"

namespace kit {

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier))
    , contentView_(std::make_shared<View>()) {
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void TableViewCell::layoutSubviews() {
    contentView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

} // namespace kit
