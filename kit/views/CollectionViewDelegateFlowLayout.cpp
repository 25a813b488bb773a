/*
 * Default answers of the flow-layout delegate: each returns the matching setting of the layout
 * passed in, so a delegate that overrides none sizes everything exactly as the layout's own
 * settings would.
 */
#include "kit/views/CollectionViewDelegateFlowLayout.h"

#include "kit/views/CollectionViewFlowLayout.h"

namespace kit {

Size CollectionViewDelegateFlowLayout::collectionViewLayoutSizeForItemAtIndexPath(
    CollectionView&, CollectionViewFlowLayout& layout, IndexPath) {
    return layout.itemSize();
}

Size CollectionViewDelegateFlowLayout::referenceSizeForHeader(CollectionView&,
                                                              CollectionViewFlowLayout& layout, size_t) {
    return layout.headerReferenceSize();
}

Size CollectionViewDelegateFlowLayout::referenceSizeForFooter(CollectionView&,
                                                              CollectionViewFlowLayout& layout, size_t) {
    return layout.footerReferenceSize();
}

} // namespace kit
