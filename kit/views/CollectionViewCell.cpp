/*
 * Builds a collection cell around a content view that fills it; each layout pass resets the
 * content view's frame to the cell's bounds.
 */
#include "kit/views/CollectionViewCell.h"

namespace kit {

CollectionViewCell::CollectionViewCell()
    : CollectionViewCell(Rect{}) {}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame)
    , contentView_(std::make_shared<View>(Rect{0, 0, frame.width(), frame.height()})) {
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::layoutSubviews() {
    contentView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

} // namespace kit
