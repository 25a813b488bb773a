/*
 * Checks that a table view builds cells only for rows on screen, reuses cells that scroll out, and
 * lays out sections, headers and rows in order. It also checks how taps and scroll requests map to
 * rows. Rows serves as both data source and delegate: rows are 50 points tall and headers 20
 * points when enabled. Each cell comes from dequeueReusableCell, and a new CountingCell is made
 * only when none is waiting. The fixture's 375 x 400 table sits at window y 100, so window y
 * equals content y + 100 - offset. The default 100 rows give 5000 points of content.
 */
#include "kit/views/TableView.h"
#include "kit/views/tests/ViewTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit {
namespace {

using testing::ViewTest;

// Records which row the cell currently shows and how many times it was prepared for reuse.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    void prepareForReuse() override { ++reuses; }
    IndexPath shows;
    int reuses = 0;
};

// Sections of rows 50 points tall, each headed by a 20-point header view, that fails the test when
// asked about a section or row it does not have.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // counts holds the number of rows in each section, and its size is the section count.
    size_t numberOfSectionsInTableView(TableView&) override { return counts.size(); }
    size_t tableViewNumberOfRowsInSection(TableView&, size_t section) override {
        if (section >= counts.size()) {
            ADD_FAILURE() << "asked for the rows of section " << section;
            return 0;
        }
        return counts[section];
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) override {
        if (path.section >= counts.size() || path.row() >= counts[path.section])
            ADD_FAILURE() << "asked for the cell of " << path.section << "/" << path.row();
        // Every cell uses the reuse identifier "row", and this data source makes each such cell as
        // a CountingCell, which the cast relies on.
        auto cell = std::static_pointer_cast<CountingCell>(table.dequeueReusableCell("row"));
        if (!cell) {
            cell = std::make_shared<CountingCell>("row");
            ++made;
        }
        // Set on new and reused cells alike, so shownRows reflects the row each cell shows now.
        cell->shows = path;
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) override { return 50; }
    double tableViewHeightForHeaderInSection(TableView&, size_t) override { return withHeaders ? 20 : 0; }
    std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, size_t) override {
        return std::make_shared<View>();
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) override { selected.push_back(path); }

    std::vector<size_t> counts{100};
    bool withHeaders = false;
    int made = 0;
    std::vector<IndexPath> selected;
};

class TableViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        table = addView<TableView>({0, 100, 375, 400});
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
    }
    // Lists the rows as the cells themselves report them, in visibleCells order.
    std::vector<IndexPath> shownRows() const {
        std::vector<IndexPath> paths;
        for (const auto& cell : table->visibleCells())
            paths.push_back(std::static_pointer_cast<CountingCell>(cell)->shows);
        return paths;
    }
    // Counts only the subviews that are cells, leaving out header views and anything else.
    size_t cellSubviews() const {
        size_t n = 0;
        for (const auto& v : table->subviews())
            n += dynamic_cast<TableViewCell*>(v.get()) != nullptr;
        return n;
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCellsAndScrolledOutCellsAreReused) {
    // 100 rows x 50 gives 5000 points of height, and 400 / 50 = 8 rows fit exactly at offset 0.
    EXPECT_EQ(table->contentSize(), (Size{375, 5000}));
    EXPECT_EQ(table->visibleCells().size(), 8u);
    EXPECT_EQ(cellSubviews(), 8u);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 0}));

    // Steps of 25 leave rows half in view at every other step, so up to nine cells are needed at
    // once. 4600 is the end, 5000 - 400, which shows rows 4600 / 50 = 92 to 99.
    for (double y = 25; y <= 4600; y += 25)
        table->setContentOffset({0, y});
    EXPECT_EQ(
        table->indexPathsForVisibleRows(),
        (std::vector<IndexPath>{{0, 92}, {0, 93}, {0, 94}, {0, 95}, {0, 96}, {0, 97}, {0, 98}, {0, 99}}));
    EXPECT_EQ(shownRows(), table->indexPathsForVisibleRows());
    EXPECT_EQ(cellSubviews(), 8u);
    EXPECT_LE(rows->made, 9) << "a row coming in takes the cell of one that went out";
    auto cell = std::static_pointer_cast<CountingCell>(table->visibleCells().back());
    EXPECT_GT(cell->reuses, 0);
    // Row 99 starts at content y 99 x 50 = 4950.
    EXPECT_EQ(cell->frame(), (Rect{0, 4950, 375, 50}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 99}), cell);
    // Row 0 is off screen, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
}

TEST_F(TableViewTest, ReloadAsksAgainAndReusesTheCellsItHad) {
    rows->counts = {3, 0, 2};
    rows->withHeaders = true;
    const int madeBefore = rows->made;
    // The 8 cells held before cover the 5 rows now shown, so no new cell is made.
    table->reloadData();
    EXPECT_EQ(rows->made, madeBefore);
    EXPECT_EQ(table->numberOfSections(), 3u);
    EXPECT_EQ(shownRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}}));
    // Section 0 has a header at 0 to 20 and rows from 20 to 170. Section 1 has a header at 170 to
    // 190 and no rows. Section 2 has a header at 190 to 210 and rows at 210 and 260, ending at
    // 310.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (Rect{0, 20, 375, 50}));
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 1}), (Rect{0, 260, 375, 50})) << "three headers above it";
    EXPECT_EQ(table->contentSize().height, 310);
    // A section out of range yields an empty rect.
    EXPECT_EQ(table->rectForRowAtIndexPath({3, 0}), Rect{});
    EXPECT_EQ(table->subviews().size(), 5u + 3u) << "five cells and three header views";

    rows->counts = {};
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_TRUE(table->subviews().empty());
}

TEST_F(TableViewTest, ATapOnARowSelectsItButNotOneOnAControlOrOneThatStopsAGlide) {
    // Window y 175 is content y 75, inside row 1, which spans 50 to 100.
    tap({100, 100 + 75});
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 1}}));

    auto cell = table->cellForRowAtIndexPath({0, 2});
    auto button = std::make_shared<Control>(Rect{0, 0, 375, 50});
    cell->contentView()->addSubview(button);
    // Window y 225 is content y 125, in row 2, where the button covers the cell. The tap goes to
    // the control and selects nothing.
    tap({100, 100 + 125});
    EXPECT_EQ(rows->selected.size(), 1u);

    drag({100, 450}, {100, 300}, 0.1, 5);
    advance(0.1);
    ASSERT_TRUE(table->isDecelerating());
    // A tap that stops a glide does not select a row.
    tap({100, 300});
    EXPECT_EQ(rows->selected.size(), 1u);
}

TEST_F(TableViewTest, ScrollToRowPlacesTheRowWithinTheScrollableRange) {
    struct Case {
        size_t row;
        ScrollPosition position;
        double start;
        double offset;
    };
    // Row 10 spans 500 to 550 and the view is 400 tall. Top gives 500, Middle gives 525 - 200 =
    // 325, and Bottom gives 550 - 400 = 150. None scrolls only as far as needed: from 0 the row is
    // below, giving 150; from 1000 it is above, giving 500; from 300 it is already fully in view,
    // so nothing moves. Row 99 at Top asks for 4950, clamped to 4600. Row 0 at Bottom asks for
    // -350, clamped to 0. Row 500 does not exist, so the offset stays.
    const Case cases[] = {
        {10, ScrollPosition::Top, 0, 500},     {10, ScrollPosition::Middle, 0, 325},
        {10, ScrollPosition::Bottom, 0, 150},  {10, ScrollPosition::None, 0, 150},
        {10, ScrollPosition::None, 1000, 500}, {10, ScrollPosition::None, 300, 300},
        {99, ScrollPosition::Top, 0, 4600},    {0, ScrollPosition::Bottom, 300, 0},
        {500, ScrollPosition::Top, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "row " << c.row << " position " << int(c.position) << " from " << c.start);
        table->setContentOffset({0, c.start});
        table->scrollToRow({0, c.row}, c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.offset);
    }
    table->setContentOffset({0, 0});
    // The animated scroll reaches 40 x 50 = 2000 only after the run loop has run.
    table->scrollToRow({0, 40}, ScrollPosition::Top, true);
    RunLoop::sharedInstance().runUntilIdle(5);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 2000);
    EXPECT_EQ(shownRows().front(), (IndexPath{0, 40}));
}

TEST_F(TableViewTest, AWiderTableAsksForItsRowsAgain) {
    // At width 300 the rows are laid out at the new width without moving down, so row 3 still
    // starts at 150.
    table->setFrame({0, 100, 300, 400});
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), (Rect{0, 150, 300, 50}));
    EXPECT_EQ(table->visibleCells().front()->frame().width(), 300);
    // A table 200 points tall holds 200 / 50 = 4 rows.
    table->setFrame({0, 100, 300, 200});
    EXPECT_EQ(table->visibleCells().size(), 4u);
}

} // namespace
} // namespace kit
