#pragma once

#include "kit/views/CollectionReusableView.h"

#include <memory>

namespace kit {

/// One item of a collection view, with a content view that fills it for the cell's own views.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    const std::shared_ptr<View>& contentView() const { return contentView_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<View> contentView_;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

} // namespace kit
