#pragma once

#include "kit/views/IndexPath.h"

#include <cstddef>
#include <memory>
#include <string>

namespace kit {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

/// What a collection view shows: its sections, their items, a cell for each item and the views of
/// section headers and footers. The view asks only about sections and items that exist by the counts
/// it was given.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual size_t numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual size_t collectionViewNumberOfItemsInSection(CollectionView& collectionView, size_t section) = 0;
    /// The cell of an item, dequeued from the collection view; none leaves the place empty.
    virtual std::shared_ptr<CollectionViewCell>
    collectionViewCellForItemAtIndexPath(CollectionView& collectionView, IndexPath indexPath) = 0;
    /// The header or footer view of a section (the index path's item is 0); none leaves it empty.
    virtual std::shared_ptr<CollectionReusableView> supplementaryView(CollectionView&, const std::string&,
                                                                      IndexPath) {
        return nullptr;
    }
};

} // namespace kit
