#pragma once

#include "kit/views/CollectionView.h"
#include "ui/lists/VLCollectionViewDataSource.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// The game's sectioned list of full-width items: titled sections get a header, and a gap separates
/// a section from the next titled one. It sizes its own items, headers and footers.
class VLCollectionView : public kit::CollectionView, public kit::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kFooterIdentifier = "footer";
    /// Space under a header's title, and the gap a footer leaves.
    static constexpr double kHeaderPadding = 16;
    static constexpr double kFooterGap = 16;

    /// A cell or header class: the name it is registered and dequeued under, and how to make one.
    template <typename Factory> struct Registration {
        std::string name;
        Factory make;
    };
    using CellClass = Registration<CellFactory>;
    using HeaderClass = Registration<SupplementaryFactory>;

    template <typename T> static CellClass cellClass(std::string name) {
        return {std::move(name), [](const kit::Rect& frame) { return std::make_shared<T>(frame); }};
    }
    template <typename T> static HeaderClass headerClass(std::string name) {
        return {std::move(name), [](const kit::Rect& frame) { return std::make_shared<T>(frame); }};
    }

    /// A list with an empty frame and a default flow layout: the cell classes registered under their
    /// names, the header class (when given) for section headers, the empty footer under "footer", the
    /// data source, and the list as its own layout delegate.
    static std::shared_ptr<VLCollectionView>
    make(const std::shared_ptr<VLCollectionViewDataSource>& dataSource, const std::vector<CellClass>& cells,
         const std::optional<HeaderClass>& header);

    VLCollectionView();

    std::shared_ptr<VLCollectionViewDataSource> titledDataSource() const { return titled_.lock(); }

    /// List-wide, as high as the data source says for that width.
    kit::Size collectionViewLayoutSizeForItemAtIndexPath(kit::CollectionView& view,
                                                         kit::CollectionViewFlowLayout& layout,
                                                         kit::IndexPath indexPath) override;
    /// The title's height plus padding for a titled section, else none.
    kit::Size referenceSizeForHeader(kit::CollectionView& view, kit::CollectionViewFlowLayout& layout,
                                     size_t section) override;
    /// A gap when a titled section came at or before this one and the next one is titled.
    kit::Size referenceSizeForFooter(kit::CollectionView& view, kit::CollectionViewFlowLayout& layout,
                                     size_t section) override;

private:
    bool hasTitle(size_t section) const;

    std::weak_ptr<VLCollectionViewDataSource> titled_;
};

} // namespace velmora
