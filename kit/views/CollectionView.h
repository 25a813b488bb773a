#pragma once

#include "kit/views/CollectionReusableView.h"
#include "kit/views/CollectionViewCell.h"
#include "kit/views/CollectionViewDataSource.h"
#include "kit/views/CollectionViewDelegateFlowLayout.h"
#include "kit/views/CollectionViewFlowLayout.h"
#include "kit/views/IndexPath.h"
#include "kit/views/ReusePool.h"
#include "kit/views/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

/// A scrolling list of items in sections, placed by a flow layout, with section headers and footers.
/// Cell and header/footer kinds are registered by identifier with a factory; only the elements on
/// screen have views, and an element that scrolls out gives its view back for reuse.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const Rect& frame)>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>(const Rect& frame)>;

    explicit CollectionView(const Rect& frame = {}, std::shared_ptr<CollectionViewFlowLayout> layout =
                                                        std::make_shared<CollectionViewFlowLayout>());
    ~CollectionView() override;

    CollectionViewFlowLayout& layout() const { return *layout_; }

    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
        dataSource_ = std::move(dataSource);
    }
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegateFlowLayout> delegate);
    std::shared_ptr<CollectionViewDelegateFlowLayout> delegate() const { return delegate_.lock(); }

    // Registration: the factory makes a new view (at the element's frame) when none waits for reuse.
    void registerCellClass(const std::string& identifier, CellFactory factory);
    template <typename T> void registerCellClass(const std::string& identifier) {
        registerCellClass(identifier, [](const Rect& frame) { return std::make_shared<T>(frame); });
    }
    void registerSupplementaryViewClass(const std::string& kind, const std::string& identifier,
                                        SupplementaryFactory factory);
    template <typename T>
    void registerSupplementaryViewClass(const std::string& kind, const std::string& identifier) {
        registerSupplementaryViewClass(kind, identifier,
                                       [](const Rect& frame) { return std::make_shared<T>(frame); });
    }

    /// A cell that scrolled out (prepared for reuse) or a new one from the factory; null when nothing is
    /// registered under the identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            IndexPath indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                             const std::string& identifier,
                                                                             IndexPath indexPath);

    /// Asks the data source and the delegate everything again; the views on screen go back for reuse.
    void reloadData();
    /// Lays the items out again with the same data (after a change of the layout's settings).
    void invalidateLayout();

    size_t numberOfSections() const { return itemCounts_.size(); }
    size_t numberOfItemsInSection(size_t section) const;

    /// The cells on screen, in index-path order.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    /// The header or footer view on screen for a section, or null.
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                            IndexPath indexPath) const;

    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath indexPath);
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryElementOfKind(const std::string& kind, IndexPath indexPath);
    /// The item under a point in content coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);

    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    // An element on screen: the kind (empty for items) and the index path.
    using ElementKey = std::pair<std::string, IndexPath>;

    void ensureLoaded();
    void loadCounts();
    void prepareLayout();
    void tile();
    void recycle(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind);
    void recycleAll();
    std::shared_ptr<CollectionReusableView> viewFor(const CollectionViewLayoutAttributes& attributes);
    static std::string poolKey(const std::string& kind, const std::string& identifier);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegateFlowLayout> delegate_;
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::string, SupplementaryFactory> supplementaryFactories_;
    ReusePool<CollectionReusableView> pool_;
    std::vector<size_t> itemCounts_;
    std::map<ElementKey, std::shared_ptr<CollectionReusableView>> visible_;
    bool loaded_ = false;
    bool layoutValid_ = false;
    bool tiling_ = false;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

} // namespace kit
