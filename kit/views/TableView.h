#pragma once

#include "kit/views/IndexPath.h"
#include "kit/views/ReusePool.h"
#include "kit/views/ScrollView.h"
#include "kit/views/TableViewCell.h"
#include "kit/views/TableViewDataSource.h"
#include "kit/views/TableViewDelegate.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class TapGestureRecognizer;

/// A vertical list of full-width rows in sections, each section optionally headed by a view. Only the
/// rows on screen have cells; a row that scrolls out gives its cell back for reuse.
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;

    TableView();
    explicit TableView(const Rect& frame);
    ~TableView() override;

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

    /// The height of rows whose delegate does not say.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);

    /// Asks the data source and delegate everything again; the cells on screen go back for reuse first.
    void reloadData();
    /// A cell that scrolled out under `identifier` (prepared for reuse), or null when none waits.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    size_t numberOfSections() const { return sections_.size(); }
    size_t numberOfRowsInSection(size_t section) const;

    /// The cells on screen, in row order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    /// The cell of a row on screen; null when the row is off screen or does not exist.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    /// The row under a point in the table's content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    /// The row's place in content coordinates; empty for a row that does not exist.
    Rect rectForRowAtIndexPath(IndexPath indexPath) const;

    void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    struct Section {
        Rect header;
        std::vector<Rect> rows;
    };

    void loadGeometry();
    void tile();
    void recycleAll();
    void selectRowAt(Point point);

    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    bool loaded_ = false;
    bool tiling_ = false;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<size_t, std::shared_ptr<View>> visibleHeaders_;
    ReusePool<TableViewCell> pool_;
    std::shared_ptr<TapGestureRecognizer> tap_;
};

using TableViewPtr = std::shared_ptr<TableView>;

} // namespace kit
