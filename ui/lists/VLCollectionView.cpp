/*
 * Builds the list and acts as its own flow-layout delegate: make registers the given classes and
 * the empty footer, sets the data source and keeps a weak second pointer to it. Each size method
 * reads the list's width and asks that source for titles and item heights. If the source is gone,
 * items get zero height and no section has a title.
 */
#include "ui/lists/VLCollectionView.h"

#include "ui/lists/VLCollectionFooterView.h"
#include "ui/lists/VLCollectionHeaderView.h"

namespace velmora {

VLCollectionView::VLCollectionView() = default;

std::shared_ptr<VLCollectionView>
VLCollectionView::make(const std::shared_ptr<VLCollectionViewDataSource>& dataSource,
                       const std::vector<CellClass>& cells, const std::optional<HeaderClass>& header) {
    auto list = std::make_shared<VLCollectionView>();
    for (const auto& cell : cells)
        list->registerCellClass(cell.name, cell.make);
    if (header)
        list->registerSupplementaryViewClass(kit::CollectionViewFlowLayout::kSectionHeader, header->name,
                                             header->make);
    list->registerSupplementaryViewClass<VLCollectionFooterView>(
        kit::CollectionViewFlowLayout::kSectionFooter, kFooterIdentifier);
    list->setDataSource(dataSource);
    // Weak, so the list does not keep its data source alive.
    list->titled_ = dataSource;
    list->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegateFlowLayout>(list));
    return list;
}

bool VLCollectionView::hasTitle(size_t section) const {
    // The list answers for sections it does not have instead of asking the data source about them.
    if (section >= numberOfSections()) return false;
    auto source = titledDataSource();
    return source && source->hasTitleForSection(section);
}

kit::Size VLCollectionView::collectionViewLayoutSizeForItemAtIndexPath(kit::CollectionView&,
                                                                       kit::CollectionViewFlowLayout&,
                                                                       kit::IndexPath) {
    const double width = bounds().width();
    auto source = titledDataSource();
    return {width, source ? source->itemHeightForWidth(width) : 0};
}

kit::Size VLCollectionView::referenceSizeForHeader(kit::CollectionView&, kit::CollectionViewFlowLayout&,
                                                   size_t section) {
    const double height = hasTitle(section) ? VLCollectionHeaderView::textHeight() + kHeaderPadding : 0;
    return {bounds().width(), height};
}

kit::Size VLCollectionView::referenceSizeForFooter(kit::CollectionView&, kit::CollectionViewFlowLayout&,
                                                   size_t section) {
    bool titledSoFar = false;
    // Walks from this section down to 0 and stops at the first titled one; the s-- > 0 test ends
    // the loop without wrapping the unsigned counter. Example: with titles on sections 1 and 3,
    // only section 2 gets a gap. Section 0 has no titled section at or before it, and section 3
    // has no next section.
    for (size_t s = section + 1; s-- > 0 && !titledSoFar;)
        titledSoFar = hasTitle(s);
    const double height = titledSoFar && hasTitle(section + 1) ? kFooterGap : 0;
    return {bounds().width(), height};
}

} // namespace velmora
