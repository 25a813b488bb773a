/*
 * Lays out sections as header and row rectangles computed once by loadGeometry from the data
 * source and delegate. tile then puts cells and headers only where those rectangles meet the
 * bounds, pooling cells that scroll off. layoutSubviews loads on first use and otherwise tiles,
 * every offset change tiles, and a width change reloads. tiling_ guards re-entry: a reloadData
 * during a pass only clears loaded_, and tile then asks for another layout. A tap selects the row
 * under it unless the touch only stopped a glide.
 */
#include "kit/views/TableView.h"

#include "kit/views/TapGestureRecognizer.h"

#include <algorithm>

namespace kit {

namespace {

bool showsIn(const Rect& rect, const Rect& visible) {
    // The test is strict, so a row at 300..344 against a visible 100..300 does not show, and
    // zero-height rows never show.
    return rect.height() > 0 && rect.maxY() > visible.minY() && rect.minY() < visible.maxY();
}

} // namespace

TableView::TableView()
    : TableView(Rect{}) {}

TableView::TableView(const Rect& frame)
    : ScrollView(frame) {
    // Reaches the table through the recogniser's attachment, which the table's end clears.
    tap_ = std::make_shared<TapGestureRecognizer>([](GestureRecognizer& r) {
        auto* self = dynamic_cast<TableView*>(r.view());
        // Only a recognised tap selects.
        if (self && r.state() == GestureRecognized) self->selectRowAt(r.locationInView(self));
    });
    addGestureRecognizer(tap_);
}

TableView::~TableView() = default;

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // The same object also receives scroll callbacks through the ScrollView's own weak pointer.
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
}

void TableView::setRowHeight(double height) {
    if (rowHeight_ == height) return;
    rowHeight_ = height;
    // Before the first load, the first layout picks up the new height.
    if (loaded_) reloadData();
}

void TableView::reloadData() {
    if (tiling_) {
        // Asked from inside a data source call: finish this pass, reload in the next layout.
        loaded_ = false;
        setNeedsLayout();
        return;
    }
    // Cells are recycled before the geometry changes, because they are keyed by the old index
    // paths.
    recycleAll();
    loadGeometry();
    tile();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto cell = pool_.dequeue(identifier);
    // Only pooled cells are prepared; a null result leaves creation to the data source.
    if (cell) cell->prepareForReuse();
    return cell;
}

size_t TableView::numberOfRowsInSection(size_t section) const {
    return section < sections_.size() ? sections_[section].rows.size() : 0;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : visibleCells_)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visibleCells_)
        paths.push_back(path);
    return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
    auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    // A linear search; a null or off-screen cell gives nullopt.
    for (const auto& [path, visible] : visibleCells_)
        if (visible.get() == cell) return path;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    for (size_t s = 0; s < sections_.size(); ++s) {
        const auto& rows = sections_[s].rows;
        // Rows are stacked downwards, so the first whose bottom lies below the point is the candidate.
        auto it = std::upper_bound(rows.begin(), rows.end(), point.y,
                                   [](double y, const Rect& r) { return y < r.maxY(); });
        if (it != rows.end() && it->contains(point)) return IndexPath{s, size_t(it - rows.begin())};
    }
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
    if (indexPath.section >= sections_.size()) return {};
    const auto& rows = sections_[indexPath.section].rows;
    return indexPath.row() < rows.size() ? rows[indexPath.row()] : Rect{};
}

void TableView::scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated) {
    // Loads first, so a scroll before the first layout has rows to measure. Out-of-range paths
    // return quietly.
    if (!loaded_) reloadData();
    if (indexPath.section >= sections_.size() || indexPath.row() >= sections_[indexPath.section].rows.size())
        return;
    scrollRectToPosition(rectForRowAtIndexPath(indexPath), position, animated);
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (!loaded_)
        reloadData();
    else
        tile();
}

void TableView::contentOffsetDidChange() {
    if (loaded_) tile();
}

void TableView::boundsSizeDidChange(Size oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    // Row heights may depend on the width; a new height only shows more or fewer rows.
    if (!loaded_) return;
    if (bounds().width() != oldSize.width)
        reloadData();
    else
        tile();
}

void TableView::loadGeometry() {
    // Set first, so the clamp that setContentSize may cause tiles through contentOffsetDidChange.
    loaded_ = true;
    sections_.clear();
    auto source = dataSource();
    auto del = delegate();
    const double width = bounds().width();
    double y = 0;
    const size_t sectionCount = source ? source->numberOfSectionsInTableView(*this) : 0;
    for (size_t s = 0; s < sectionCount; ++s) {
        Section section;
        // A header 20 tall with two 44-point rows gives a header at 0..20, rows at 20..64 and
        // 64..108, and a content height of 108. Negative heights count as 0.
        const double headerHeight = del ? std::max(0.0, del->tableViewHeightForHeaderInSection(*this, s)) : 0;
        section.header = {0, y, width, headerHeight};
        y += headerHeight;
        const size_t rowCount = source->tableViewNumberOfRowsInSection(*this, s);
        section.rows.reserve(rowCount);
        for (size_t r = 0; r < rowCount; ++r) {
            const double height =
                std::max(0.0, del ? del->tableViewHeightForRowAtIndexPath(*this, {s, r}) : rowHeight_);
            section.rows.push_back({0, y, width, height});
            y += height;
        }
        sections_.push_back(std::move(section));
    }
    // The content is as wide as the view, so it never scrolls horizontally.
    setContentSize({width, y});
}

void TableView::recycleAll() {
    for (auto& [path, cell] : visibleCells_) {
        cell->removeFromSuperview();
        pool_.enqueue(cell->reuseIdentifier(), cell);
    }
    visibleCells_.clear();
    // Headers are only removed, not pooled.
    for (auto& [section, header] : visibleHeaders_)
        header->removeFromSuperview();
    visibleHeaders_.clear();
}

void TableView::tile() {
    // Re-entry from a data source or delegate call does nothing.
    if (tiling_) return;
    tiling_ = true;
    const Rect visible = bounds();
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        // A path past the current sections yields an empty rectangle, which showsIn rejects, so
        // its cell is recycled.
        if (showsIn(rectForRowAtIndexPath(it->first), visible)) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        pool_.enqueue(it->second->reuseIdentifier(), it->second);
        it = visibleCells_.erase(it);
    }
    std::erase_if(visibleHeaders_, [&](auto& entry) {
        const bool gone = entry.first >= sections_.size() || !showsIn(sections_[entry.first].header, visible);
        if (gone) entry.second->removeFromSuperview();
        return gone;
    });

    auto source = dataSource();
    auto del = delegate();
    for (size_t s = 0; s < sections_.size() && (source || del); ++s) {
        const Section& section = sections_[s];
        if (del && showsIn(section.header, visible) && !visibleHeaders_.count(s)) {
            if (auto header = del->tableViewViewForHeaderInSection(*this, s)) {
                // Without animation, so a reused header does not slide from its old frame inside
                // an animation block.
                performWithoutAnimation([&] { header->setFrame(section.header); });
                // Headers stay above the cells but below the indicator.
                addContentSubview(header);
                visibleHeaders_[s] = header;
            }
        }
        for (size_t r = 0; r < section.rows.size() && source; ++r) {
            if (!showsIn(section.rows[r], visible) || visibleCells_.count({s, r})) continue;
            auto cell = source->tableViewCellForRowAtIndexPath(*this, {s, r});
            // A null cell leaves the row empty; it is asked for again on the next pass.
            if (!cell) continue;
            performWithoutAnimation([&] { cell->setFrame(section.rows[r]); });
            // Index 0 keeps cells beneath the headers and the indicator.
            insertSubviewAt(cell, 0);
            visibleCells_[{s, r}] = cell;
        }
    }
    tiling_ = false;
    // A reloadData during this pass cleared loaded_; the next layout reloads.
    if (!loaded_) setNeedsLayout();
}

void TableView::selectRowAt(Point point) {
    // A tap whose touch only stopped a glide selects nothing.
    if (lastTouchStoppedGlide()) return;
    auto path = indexPathForRowAtPoint(point);
    auto del = delegate();
    if (path && del) del->tableViewDidSelectRowAtIndexPath(*this, *path);
}

} // namespace kit
