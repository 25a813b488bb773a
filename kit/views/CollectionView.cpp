/*
 * A scroll view that shows items and supplementary views from a data source, at frames from a flow
 * layout. Section counts load lazily (loaded_) and the layout is prepared lazily (layoutValid_).
 * tile() matches visible_, keyed by kind and index path (items use the empty kind), against the
 * layout's elements in the current bounds. Views that leave go back to a pool keyed by kind and
 * reuse identifier, and missing ones come from the data source. tiling_ guards against re-entry,
 * so a reload or invalidation during a pass is carried out at the next layout.
 */
#include "kit/views/CollectionView.h"

#include "kit/foundation/Log.h"

#include <algorithm>

namespace kit {

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame)
    , layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    // The handler holds a raw this; the destructor clears it, so a layout that outlives the view
    // cannot call into it.
    layout_->setInvalidationHandler([this] { invalidateLayout(); });
}

CollectionView::~CollectionView() {
    layout_->setInvalidationHandler(nullptr);
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegateFlowLayout> delegate) {
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
    // Sizes may come from the delegate, so the layout must be computed again.
    invalidateLayout();
}

// --- Registration and reuse ---

std::string CollectionView::poolKey(const std::string& kind, const std::string& identifier) {
    // The newline keeps kind and identifier apart, so "a" + "bc" and "ab" + "c" give different
    // keys. Cells use the empty kind.
    return kind + '\n' + identifier;
}

void CollectionView::registerCellClass(const std::string& identifier, CellFactory factory) {
    cellFactories_[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryViewClass(const std::string& kind, const std::string& identifier,
                                                    SupplementaryFactory factory) {
    supplementaryFactories_[poolKey(kind, identifier)] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        IndexPath indexPath) {
    if (auto waiting =
            std::dynamic_pointer_cast<CollectionViewCell>(pool_.dequeue(poolKey({}, identifier)))) {
        // A view from the pool is reset before it is handed out; only new views come from the
        // factory.
        waiting->prepareForReuse();
        return waiting;
    }
    auto factory = cellFactories_.find(identifier);
    if (factory == cellFactories_.end() || !factory->second) {
        logError("No cell class registered under \"" + identifier + "\"");
        return nullptr;
    }
    auto attributes = layout_->layoutAttributesForItem(indexPath);
    // A new cell starts at its item's frame when the layout has one, otherwise at an empty rect;
    // tile sets the frame again anyway.
    auto cell = factory->second(attributes ? attributes->frame : Rect{});
    // The identifier must be set here, because recycle pools only views that have one.
    if (cell) cell->reuseIdentifier_ = identifier;
    return cell;
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                 IndexPath indexPath) {
    const std::string key = poolKey(kind, identifier);
    if (auto waiting = pool_.dequeue(key)) {
        waiting->prepareForReuse();
        return waiting;
    }
    auto factory = supplementaryFactories_.find(key);
    if (factory == supplementaryFactories_.end() || !factory->second) {
        logError("No " + kind + " view class registered under \"" + identifier + "\"");
        return nullptr;
    }
    auto attributes = layout_->layoutAttributesForSupplementaryView(kind, indexPath);
    auto view = factory->second(attributes ? attributes->frame : Rect{});
    if (view) view->reuseIdentifier_ = identifier;
    return view;
}

void CollectionView::recycle(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind) {
    view->removeFromSuperview();
    // A view without a reuse identifier is only removed, never pooled.
    if (!view->reuseIdentifier().empty()) pool_.enqueue(poolKey(kind, view->reuseIdentifier()), view);
}

void CollectionView::recycleAll() {
    for (auto& [key, view] : visible_)
        recycle(view, key.first);
    visible_.clear();
}

// --- Loading and layout ---

void CollectionView::reloadData() {
    loaded_ = false;
    layoutValid_ = false;
    if (tiling_) {
        // Asked from inside a data source call: this pass ends first, the reload follows at layout.
        setNeedsLayout();
        return;
    }
    // Outside a tiling pass, the reload happens at once: every visible view is recycled, counts
    // are read again, the layout is prepared and the view is tiled.
    recycleAll();
    ensureLoaded();
    tile();
}

void CollectionView::invalidateLayout() {
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::ensureLoaded() {
    // Counts load before the layout is prepared, because prepare gets this view, and its
    // numberOfItemsInSection answers from those counts.
    if (!loaded_) loadCounts();
    if (!layoutValid_) prepareLayout();
}

void CollectionView::loadCounts() {
    // The flag is set even without a data source, which leaves zero sections.
    loaded_ = true;
    itemCounts_.clear();
    auto source = dataSource();
    if (!source) return;
    const size_t sections = source->numberOfSectionsInCollectionView(*this);
    itemCounts_.reserve(sections);
    for (size_t s = 0; s < sections; ++s)
        itemCounts_.push_back(source->collectionViewNumberOfItemsInSection(*this, s));
}

void CollectionView::prepareLayout() {
    layoutValid_ = true;
    layout_->prepare(*this);
    // Views on screen move to their new frames or leave if their element went away.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const auto& [kind, path] = it->first;
        auto attributes = kind.empty() ? layout_->layoutAttributesForItem(path)
                                       : layout_->layoutAttributesForSupplementaryView(kind, path);
        if (!attributes) {
            recycle(it->second, kind);
            it = visible_.erase(it);
            continue;
        }
        // Views move to their new frames without animating.
        performWithoutAnimation([&] { it->second->setFrame(attributes->frame); });
        ++it;
    }
    setContentSize(layout_->contentSize());
}

size_t CollectionView::numberOfItemsInSection(size_t section) const {
    // A section outside the loaded range counts as empty.
    return section < itemCounts_.size() ? itemCounts_[section] : 0;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Not loaded here means a reload is still pending, so the old views are recycled before the
    // counts are read again.
    if (!loaded_) recycleAll();
    ensureLoaded();
    tile();
}

void CollectionView::contentOffsetDidChange() {
    // Scrolling tiles only when counts and layout are ready; otherwise the pending layout pass
    // does it.
    if (loaded_ && layoutValid_) tile();
}

void CollectionView::boundsSizeDidChange(Size oldSize) {
    // Sizes in a vertical flow follow the width; a new height only shows more or fewer items.
    if (bounds().width() != oldSize.width) layoutValid_ = false;
    ScrollView::boundsSizeDidChange(oldSize);
    // Before the first load there is nothing to tile.
    if (!loaded_) return;
    ensureLoaded();
    tile();
}

std::shared_ptr<CollectionReusableView>
CollectionView::viewFor(const CollectionViewLayoutAttributes& attributes) {
    auto source = dataSource();
    if (!source) return nullptr;
    // Items come from the data source's cell method; every other kind comes from its supplementary
    // view method.
    if (attributes.isItem()) return source->collectionViewCellForItemAtIndexPath(*this, attributes.indexPath);
    return source->supplementaryView(*this, attributes.kind, attributes.indexPath);
}

void CollectionView::tile() {
    // tiling_ makes a reloadData called from a data source method only clear the flags and request
    // layout.
    if (tiling_ || !loaded_ || !layoutValid_) return;
    tiling_ = true;
    const auto shown = layout_->layoutAttributesForElementsInRect(bounds());
    // The map holds pointers into shown, which lives until the end of this pass. Its sorted order
    // puts items first.
    std::map<ElementKey, const CollectionViewLayoutAttributes*> wanted;
    for (const auto& attributes : shown)
        wanted[{attributes.kind, attributes.indexPath}] = &attributes;
    // First, views whose element is no longer in the bounds are recycled.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        recycle(it->second, it->first.first);
        it = visible_.erase(it);
    }
    for (const auto& [key, attributes] : wanted) {
        if (visible_.count(key)) continue;
        auto view = viewFor(*attributes);
        // If the data source gives no view, that element stays empty and is asked for again at the
        // next pass.
        if (!view) continue;
        performWithoutAnimation([&] { view->setFrame(attributes->frame); });
        // Cells under headers and footers, everything under the scroll indicator.
        if (attributes->isItem())
            insertSubviewAt(view, 0);
        else
            addContentSubview(view);
        visible_[key] = view;
    }
    tiling_ = false;
    // A reload or invalidation during the pass cleared a flag, so another layout pass is requested
    // to carry it out.
    if (!loaded_ || !layoutValid_) setNeedsLayout();
}

// --- Queries ---

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    // Items have the empty kind, so the map holds them first and in index-path order.
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [key, view] : visible_)
        if (key.first.empty())
            if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [key, view] : visible_)
        if (key.first.empty()) paths.push_back(key.second);
    return paths;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath indexPath) const {
    // Items are stored under the empty kind.
    auto it = visible_.find({std::string{}, indexPath});
    return it == visible_.end() ? nullptr : std::dynamic_pointer_cast<CollectionViewCell>(it->second);
}

// A linear scan that compares view pointers; a cell that is not on screen gives nullopt.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    for (const auto& [key, view] : visible_)
        if (key.first.empty() && view.get() == cell) return key.second;
    return std::nullopt;
}

std::shared_ptr<CollectionReusableView>
CollectionView::supplementaryViewForElementKind(const std::string& kind, IndexPath indexPath) const {
    auto it = visible_.find({kind, indexPath});
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForItemAtIndexPath(IndexPath indexPath) {
    ensureLoaded();
    return layout_->layoutAttributesForItem(indexPath);
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForSupplementaryElementOfKind(const std::string& kind, IndexPath indexPath) {
    ensureLoaded();
    return layout_->layoutAttributesForSupplementaryView(kind, indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    ensureLoaded();
    // A tiny rect at the point finds the elements that may cover it. The first item whose frame
    // contains the point wins.
    for (const auto& attributes : layout_->layoutAttributesForElementsInRect({point.x, point.y, 1e-6, 1e-6}))
        if (attributes.isItem() && attributes.frame.contains(point)) return attributes.indexPath;
    return std::nullopt;
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated) {
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    // An index path the layout does not know leaves the scroll position as it is.
    if (attributes) scrollRectToPosition(attributes->frame, position, animated);
}

} // namespace kit
