/*
 * Exercises the collection view with its flow layout, fed by `Items`, which fails the test when
 * asked about a section or item it lacks. Each test starts from a 375-by-400 list at y 100 with
 * one cell class and one section-view class registered. By default it has 60 items of 375 by 50 in
 * one section, unless the test changes counts, sizes or spacing before loading. The checks cover
 * computed frames, which cells exist and are reused while scrolling, how reloads keep views,
 * loading at the first layout, point lookup and scrolling to items.
 */
#include "kit/views/CollectionView.h"
#include "kit/views/tests/ViewTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit {
namespace {

using testing::ViewTest;
using Kind = CollectionViewFlowLayout;

class ItemCell : public CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    // Counts recyclings, so a test can tell a dequeued cell was reused rather than new.
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

class SectionView : public CollectionReusableView {
public:
    using CollectionReusableView::CollectionReusableView;
};

// Sections of items with optional headers and footers; fails the test when asked about a section or
// an item it does not have.
class Items : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    size_t numberOfSectionsInCollectionView(CollectionView&) override { return counts.size(); }
    size_t collectionViewNumberOfItemsInSection(CollectionView&, size_t section) override {
        // Returns 0 after failing, so the list carries on as if the section were empty.
        if (section >= counts.size()) {
            ADD_FAILURE() << "asked for the items of section " << section;
            return 0;
        }
        return counts[section];
    }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             IndexPath path) override {
        // Still dequeues after flagging, so one bad request is reported without derailing the
        // list.
        if (path.section >= counts.size() || path.item >= counts[path.section])
            ADD_FAILURE() << "asked for the cell of " << path.section << "/" << path.item;
        // Compared before and after scrolling to show that new items were asked for.
        ++cellRequests;
        return view.dequeueReusableCell(cellIdentifier, path);
    }
    std::shared_ptr<CollectionReusableView> supplementaryView(CollectionView& view, const std::string& kind,
                                                              IndexPath path) override {
        return view.dequeueReusableSupplementaryView(kind, "section", path);
    }
    Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                                    IndexPath) override {
        return itemSize;
    }
    Size referenceSizeForHeader(CollectionView&, CollectionViewFlowLayout&, size_t section) override {
        // A section past the vector's end gets height 0, which the expectations show makes no
        // header. The header spans the list's full width despite the zero width given here.
        return {0, section < headers.size() ? headers[section] : 0};
    }
    Size referenceSizeForFooter(CollectionView&, CollectionViewFlowLayout&, size_t section) override {
        return {0, section < footers.size() ? footers[section] : 0};
    }

    std::vector<size_t> counts{60};
    std::vector<double> headers;
    std::vector<double> footers;
    Size itemSize{375, 50};
    std::string cellIdentifier = "item";
    int cellRequests = 0;
};

class CollectionViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        list = addView<CollectionView>({0, 100, 375, 400});
        list->registerCellClass<ItemCell>("item");
        list->registerSupplementaryViewClass<SectionView>(Kind::kSectionHeader, "section");
        list->registerSupplementaryViewClass<SectionView>(Kind::kSectionFooter, "section");
        list->setDataSource(items);
        list->setDelegate(items);
    }
    // A missing item yields a default frame, so comparing it with a real rectangle fails rather
    // than throwing.
    Rect itemFrame(IndexPath path) {
        return list->layoutAttributesForItemAtIndexPath(path)
            .value_or(CollectionViewLayoutAttributes{})
            .frame;
    }
    std::optional<Rect> supplementaryFrame(const char* kind, size_t section) {
        auto attributes = list->layoutAttributesForSupplementaryElementOfKind(kind, {section, 0});
        return attributes ? std::optional<Rect>(attributes->frame) : std::nullopt;
    }
    // Counts only cells and section views among the list's subviews, not any other subview.
    size_t reusableSubviews() const {
        size_t n = 0;
        for (const auto& v : list->subviews())
            n += dynamic_cast<CollectionReusableView*>(v.get()) != nullptr;
        return n;
    }

    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::shared_ptr<CollectionView> list;
};

TEST_F(CollectionViewTest, FlowPlacesHeadersItemsInLinesAndFooters) {
    items->counts = {3, 0, 2};
    items->headers = {30, 30, 0};
    items->footers = {16, 0, 16};
    items->itemSize = {100, 40};
    list->layout().setSectionInset({5, 10, 5, 10});
    list->layout().setMinimumLineSpacing(10);
    list->layout().setMinimumInteritemSpacing(20);
    list->reloadData();

    // Width for items: 375 - 20 = 355, so three items of 100 with 20 between them fit on a line.
    EXPECT_EQ(supplementaryFrame(Kind::kSectionHeader, 0), (Rect{0, 0, 375, 30}));
    // Header 30 plus top inset 5 gives y 35. x goes 10, then 10 + 100 + 20 = 130, then 130 + 120 =
    // 250.
    EXPECT_EQ(itemFrame({0, 0}), (Rect{10, 35, 100, 40}));
    EXPECT_EQ(itemFrame({0, 1}), (Rect{130, 35, 100, 40}));
    EXPECT_EQ(itemFrame({0, 2}), (Rect{250, 35, 100, 40}));
    // The line ends at 35 + 40 = 75; the bottom inset 5 puts the footer at 80.
    EXPECT_EQ(supplementaryFrame(Kind::kSectionFooter, 0), (Rect{0, 80, 375, 16}));
    EXPECT_EQ(supplementaryFrame(Kind::kSectionHeader, 1), (Rect{0, 96, 375, 30}))
        << "an empty section keeps its header";
    EXPECT_EQ(supplementaryFrame(Kind::kSectionFooter, 1), std::nullopt) << "a zero height makes no footer";
    EXPECT_EQ(supplementaryFrame(Kind::kSectionHeader, 2), std::nullopt);
    // Section 1 adds only its header, 96 + 30 = 126, with no insets for an empty section. Section
    // 2 has no header, so its top inset gives 131. Its footer sits at 131 + 40 + 5 = 176 and ends
    // at 192.
    EXPECT_EQ(itemFrame({2, 0}), (Rect{10, 131, 100, 40}));
    EXPECT_EQ(supplementaryFrame(Kind::kSectionFooter, 2), (Rect{0, 176, 375, 16}));
    EXPECT_EQ(list->contentSize(), (Size{375, 192}));

    items->counts = {4};
    list->reloadData();
    // The fourth item wraps to 35 + 40 + line spacing 10 = 85.
    EXPECT_EQ(itemFrame({0, 3}), (Rect{10, 85, 100, 40})) << "the fourth item opens a new line";
    // Past the section's last item, and past the last section, both give no attributes.
    EXPECT_EQ(list->layoutAttributesForItemAtIndexPath({0, 4}), std::nullopt);
    EXPECT_EQ(list->layoutAttributesForItemAtIndexPath({1, 0}), std::nullopt);
}

TEST_F(CollectionViewTest, OnlyItemsOnScreenHaveViewsAndScrolledOutOnesAreReused) {
    items->headers = {30};
    list->layout().setMinimumLineSpacing(10);
    list->reloadData();
    // Items of 50 every 60 points below a 30-point header: 0..6 show in the first 400 points.
    EXPECT_EQ(list->indexPathsForVisibleItems().size(), 7u);
    EXPECT_NE(list->supplementaryViewForElementKind(Kind::kSectionHeader, {0, 0}), nullptr);
    // Seven cells plus the header view.
    EXPECT_EQ(reusableSubviews(), 8u);
    const int madeAtFirst = items->cellRequests;

    // Small steps make the list pass through the offsets in between, so cells leave the screen and
    // get dequeued again.
    for (double y = 20; y <= 3200; y += 20)
        list->setContentOffset({0, y});
    // 30 for the header, plus 60 lines every 60 points, minus the spacing after the last line:
    // 3620.
    EXPECT_EQ(list->contentSize().height, 30 + 60 * 60 - 10);
    EXPECT_EQ(list->supplementaryViewForElementKind(Kind::kSectionHeader, {0, 0}), nullptr);
    const auto visible = list->indexPathsForVisibleItems();
    // At offset 3200 the list shows 3200 to 3600. Item 52 ends at 30 + 52 × 60 + 50 = 3200 and is
    // out; item 59 starts at 3570 and is in.
    EXPECT_EQ(visible.front(), (IndexPath{0, 53}));
    EXPECT_EQ(visible.back(), (IndexPath{0, 59}));
    // The header and every scrolled-out cell have left the subviews.
    EXPECT_EQ(reusableSubviews(), visible.size());
    EXPECT_GT(items->cellRequests, madeAtFirst);
    int reused = 0;
    for (const auto& cell : list->visibleCells())
        reused += std::static_pointer_cast<ItemCell>(cell)->reuses;
    EXPECT_GT(reused, 0);
    // Visible cells come in index-path order, and the frame, cell and path lookups agree with
    // them.
    EXPECT_EQ(list->visibleCells().back()->frame(), itemFrame({0, 59}));
    EXPECT_EQ(list->cellForItemAtIndexPath({0, 59}), list->visibleCells().back());
    EXPECT_EQ(list->indexPathForCell(list->visibleCells().front().get()), (IndexPath{0, 53}));
}

TEST_F(CollectionViewTest, ReloadShowsNewCountsWithTheViewsItHad) {
    list->reloadData();
    std::vector<const View*> before;
    for (const auto& cell : list->visibleCells())
        before.push_back(cell.get());
    items->counts = {2, 1};
    list->reloadData();
    // All three items fit, and each of their cells was one of the views shown before, so the
    // reload made no new cells.
    ASSERT_EQ(list->visibleCells().size(), 3u);
    for (const auto& cell : list->visibleCells())
        EXPECT_NE(std::find(before.begin(), before.end(), cell.get()), before.end());
    EXPECT_EQ(list->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(list->numberOfSections(), 2u);
    EXPECT_EQ(list->numberOfItemsInSection(1), 1u);
    // A section past the end reports 0 without asking `Items`, whose check would fail the test.
    EXPECT_EQ(list->numberOfItemsInSection(2), 0u);

    list->setContentOffset({0, 500});
    items->counts = {1};
    list->reloadData();
    // One item is shorter than the list, so the 500-point offset falls back to 0.
    EXPECT_EQ(list->contentOffset().y, 0) << "the offset returns within the shorter content";
    EXPECT_EQ(list->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}}));
}

TEST_F(CollectionViewTest, DataLoadsAtTheFirstLayoutAndFollowsTheWidth) {
    items->itemSize = {150, 50};
    // No reloadData: the window's first layout pass loads the data.
    window->updateIfNeeded();
    // Two items of 150 fit across 375. Seven lines, every 60 points, start within 400: 14 cells.
    EXPECT_EQ(list->visibleCells().size(), 14u) << "two items a line";
    list->setFrame({0, 100, 200, 400});
    EXPECT_EQ(list->visibleCells().size(), 7u);
    // At width 200 one item fits a line, so item 1 drops to y 60 at x 0, and seven lines give 7
    // cells.
    EXPECT_EQ(itemFrame({0, 1}), (Rect{0, 60, 150, 50}));
}

TEST_F(CollectionViewTest, PointsFindTheirItemsAndItemsCanBeScrolledTo) {
    list->reloadData();
    // Lines of 50 every 60 points: y 125 falls in item 2 (120 to 170), while 115 lies between item
    // 1's end at 110 and 120.
    EXPECT_EQ(list->indexPathForItemAtPoint({100, 125}), (IndexPath{0, 2}));
    EXPECT_EQ(list->indexPathForItemAtPoint({100, 115}), std::nullopt) << "the gap between lines";
    EXPECT_EQ(list->indexPathForItemAtPoint({100, 9000}), std::nullopt);

    list->scrollToItem({0, 30}, ScrollPosition::Top, false);
    // Item 30 starts at 30 × 60 = 1800.
    EXPECT_EQ(list->contentOffset().y, 1800);
    list->scrollToItem({0, 59}, ScrollPosition::Top, false);
    // Item 59 cannot reach the top, so the offset stops at the maximum.
    EXPECT_EQ(list->contentOffset().y, list->maximumContentOffset().y);
    list->scrollToItem({0, 60}, ScrollPosition::Top, false);
    EXPECT_EQ(list->contentOffset().y, list->maximumContentOffset().y) << "no such item: nothing moves";
    list->scrollToItem({0, 0}, ScrollPosition::Top, true);
    // The animated scroll reaches 0 only after the run loop has run.
    RunLoop::sharedInstance().runUntilIdle(5);
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_EQ(list->indexPathsForVisibleItems().front(), (IndexPath{0, 0}));
}

TEST_F(CollectionViewTest, AnUnregisteredIdentifierLeavesItsPlaceEmpty) {
    items->cellIdentifier = "unknown";
    list->reloadData();
    // Dequeuing with an unknown identifier gives no cell, so no item gets a view.
    EXPECT_TRUE(list->visibleCells().empty());
    // An unregistered kind gives null even with a registered identifier.
    EXPECT_EQ(list->dequeueReusableSupplementaryView("Other", "section", {0, 0}), nullptr);
}

} // namespace
} // namespace kit
