#pragma once

#include "kit/graphics/Size.h"
#include "kit/views/IndexPath.h"
#include "kit/views/ScrollViewDelegate.h"

#include <cstddef>

namespace kit {

class CollectionView;
class CollectionViewFlowLayout;

/// Sizes a flow layout asks of a collection view's delegate; unanswered ones are the layout's own.
class CollectionViewDelegateFlowLayout : public ScrollViewDelegate {
public:
    virtual Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView& collectionView,
                                                            CollectionViewFlowLayout& layout,
                                                            IndexPath indexPath);
    /// Only the height counts in a vertical flow: headers and footers are as wide as the view.
    virtual Size referenceSizeForHeader(CollectionView& collectionView, CollectionViewFlowLayout& layout,
                                        size_t section);
    virtual Size referenceSizeForFooter(CollectionView& collectionView, CollectionViewFlowLayout& layout,
                                        size_t section);
};

} // namespace kit
