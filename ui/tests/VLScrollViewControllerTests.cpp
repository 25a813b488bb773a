/*
 * Tests the scroll-list screen and its column container. It checks the column width for each
 * device and width setting, the centring of short lists, drags beside the column, reloads on a
 * language change, a list handed over before the base loads, and tap-to-top. `ListScreen` calls
 * the base `viewDidLoad` first, then builds either a three-row table backed by `ThreeRows` or a
 * plain scroll view of a given content height, and hands it over with `setScrollView`.
 * `VLScrollViewControllerTest::show` pushes a screen and lays out the window so frames can be read
 * at once.
 */
#include "ScreenTestSupport.h"
#include "core/services/LanguagesHandler.h"
#include "kit/layers/TextLayer.h"
#include "kit/views/Screen.h"
#include "kit/views/ScrollView.h"
#include "kit/views/TableView.h"
#include "kit/views/TableViewCell.h"
#include "kit/views/TableViewDataSource.h"
#include "ui/screens/VLScrollViewController.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Counts `prepareForReuse` calls, which shows whether a language change redrew an existing cell.
class CountingCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void prepareForReuse() override { ++prepared; }
    int prepared = 0;
};

/// Three rows; counts how often the table asks for its rows (once per load or reload).
class ThreeRows : public kit::TableViewDataSource {
public:
    // Called once per load or reload, so `loads` counts reloads.
    size_t tableViewNumberOfRowsInSection(kit::TableView&, size_t) override {
        ++loads;
        return 3;
    }
    std::shared_ptr<kit::TableViewCell> tableViewCellForRowAtIndexPath(kit::TableView& table,
                                                                       kit::IndexPath) override {
        // Reuses a queued "row" cell or makes a new one. Every cell handed out is recorded, so
        // `cells.front()` is the first one shown.
        auto cell = std::dynamic_pointer_cast<CountingCell>(table.dequeueReusableCell("row"));
        if (!cell) cell = std::make_shared<CountingCell>("row");
        cells.push_back(cell);
        return cell;
    }
    int loads = 0;
    std::vector<std::shared_ptr<CountingCell>> cells;
};

/// A list screen: a table of three rows, or a plain scroll view of a given content height.
class ListScreen : public VLScrollViewController {
public:
    // A content height selects a plain scroll view; with none, a table of `ThreeRows` is used.
    // `languageList` decides `isLanguageListScreen`.
    explicit ListScreen(std::optional<double> contentHeight = std::nullopt, bool languageList = false)
        : contentHeight_(contentHeight)
        , languageList_(languageList) {}
    // The base loads first here; `EagerListScreen` below checks the opposite order.
    void viewDidLoad() override {
        VLScrollViewController::viewDidLoad();
        if (contentHeight_) {
            list = std::make_shared<kit::ScrollView>();
            list->setContentSize({100, *contentHeight_});
        } else {
            table = std::make_shared<kit::TableView>();
            table->setDataSource(rows);
            list = table;
        }
        setScrollView(list);
    }
    bool isLanguageListScreen() const override { return languageList_; }

    std::shared_ptr<ThreeRows> rows = std::make_shared<ThreeRows>();
    std::shared_ptr<kit::TableView> table;
    std::shared_ptr<kit::ScrollView> list;

private:
    std::optional<double> contentHeight_;
    bool languageList_;
};

class VLScrollViewControllerTest : public ScreenTest {
protected:
    std::shared_ptr<ListScreen> show(std::shared_ptr<ListScreen> s) {
        s->setTitle("List");
        stack->pushViewController(s, false);
        window->layoutIfNeeded();
        return s;
    }
    // The list area is taken to start 8 points below the title label's bottom.
    static double listTop(ListScreen& s) {
        const kit::Rect title = s.titleLabel()->frame();
        return title.origin.y + title.size.height + 8;
    }
};

// 343 is the 375-point phone width less the 16-point margin on each side. Turning the phone keeps
// 343. A maximum of 300 caps the width. A forced width of 0 or more replaces the computed one,
// even above the maximum (500 against 380); -1 means none is forced.
TEST_F(VLScrollViewControllerTest, ColumnWidthFollowsTheDeviceAndTheWidthSettings) {
    struct Case {
        const char* name;
        kit::DeviceProfile device;
        kit::Orientation orientation;
        double maxWidth, forcedWidth, width;
    };
    const Case cases[] = {
        {"phone", kit::DeviceProfile::phone(), kit::Orientation::Portrait, 380, -1, 343},
        {"small phone", kit::DeviceProfile::smallPhone(), kit::Orientation::Portrait, 380, -1, 288},
        {"phone turned", kit::DeviceProfile::phone(), kit::Orientation::LandscapeLeft, 380, -1, 343},
        {"tablet", kit::DeviceProfile::tablet(), kit::Orientation::Portrait, 380, -1, 360},
        {"narrow maximum", kit::DeviceProfile::tablet(), kit::Orientation::Portrait, 300, -1, 300},
        {"forced zero", kit::DeviceProfile::phone(), kit::Orientation::Portrait, 380, 0, 0},
        {"forced wide", kit::DeviceProfile::phone(), kit::Orientation::Portrait, 380, 500, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDevice(c.device);
        kit::Screen::sharedInstance().setOrientation(c.orientation);
        // Only the width is recomputed; origin (5, 7) and height 20 stay.
        auto container = std::make_shared<VLScrollViewContainer>(kit::Rect{5, 7, 10, 20});
        container->setScrollViewMaxWidth(c.maxWidth);
        container->setScrollViewForcedWidth(c.forcedWidth);
        container->refreshScrollViewWidth();
        EXPECT_EQ(container->frame(), kit::Rect(5, 7, c.width, 20));
    }
}

TEST_F(VLScrollViewControllerTest, AShortListIsCentredInTheSpaceUnlessTopAligned) {
    auto s = show(std::make_shared<ListScreen>(100.0));
    const double top = listTop(*s);
    // The space runs from the list top to 16 above the 667-point screen bottom. A 100-point list
    // is placed round((space - 100) / 2) below the top.
    const double space = 667 - top - 16;
    EXPECT_EQ(s->container()->frame(), kit::Rect(16, top + std::round((space - 100) / 2), 343, 100));
    EXPECT_EQ(s->list->frame(), kit::Rect(0, 0, 343, 100));

    // Top-aligned, the container starts at the list top and fills the whole space.
    s->setScrollViewTopAligned(true);
    s->refreshScrollViewLayout();
    EXPECT_EQ(s->container()->frame(), kit::Rect(16, top, 343, space));

    // A forced width of 0 gives an empty column; -1 gives the computed one back.
    s->setScrollViewForcedWidth(0);
    s->refreshScrollViewLayout();
    EXPECT_EQ(s->container()->frame().size.width, 0);
    s->setScrollViewForcedWidth(-1);
    s->refreshScrollViewLayout();
    EXPECT_EQ(s->container()->frame().size.width, 343);
}

// x 368 is right of the column (16 + 343 = 359). A hit there in container coordinates still
// reaches the list, but points above or below the column's height hit nothing.
TEST_F(VLScrollViewControllerTest, ADragBesideTheColumnScrollsTheList) {
    auto s = show(std::make_shared<ListScreen>(3000.0));
    const kit::Rect column = s->container()->frame();
    auto* container = s->container().get();
    const kit::Point beside = container->convertPointFrom({368, column.origin.y + 200}, nullptr);
    EXPECT_EQ(container->hitTest(beside, nullptr), s->list.get());
    EXPECT_EQ(container->hitTest({beside.x, -1}, nullptr), nullptr);
    EXPECT_EQ(container->hitTest({beside.x, column.size.height + 1}, nullptr), nullptr);

    // A 300-point upward drag over 0.3 s in 10 steps must scroll the list more than 200 points.
    host->drag({368, column.origin.y + 400}, {368, column.origin.y + 100}, 0.3, 10);
    EXPECT_GT(s->list->contentOffset().y, 200);
}

// The language screen is loaded off the stack through `view()`. After the change only the settings
// table asks for its rows again, and its existing cell is redrawn.
TEST_F(VLScrollViewControllerTest, ALanguageChangeRedrawsCellsAndReloadsAllListsButTheLanguageList) {
    auto settings = show(std::make_shared<ListScreen>());
    auto languages = std::make_shared<ListScreen>(std::nullopt, true);
    languages->view();
    languages->table->layoutIfNeeded();
    ASSERT_FALSE(settings->table->visibleCells().empty());
    const int settingsLoads = settings->rows->loads;
    const int languageLoads = languages->rows->loads;
    auto cell = settings->rows->cells.front();
    const int prepared = cell->prepared;

    // Switching to "fr" and back to the default leaves later tests in the default language.
    Services::languagesHandler()->setLang("fr");
    Services::languagesHandler()->setLang(std::nullopt);
    settings->table->layoutIfNeeded();
    languages->table->layoutIfNeeded();
    EXPECT_GT(settings->rows->loads, settingsLoads);
    EXPECT_EQ(languages->rows->loads, languageLoads);
    EXPECT_GT(cell->prepared, prepared);
}

// Sets its list up before the base has loaded its part of the view.
class EagerListScreen : public VLScrollViewController {
public:
    // `setScrollView` and the maximum width are set before the base has built its container.
    void viewDidLoad() override {
        setScrollViewMaxWidth(300);
        setScrollView(list);
        VLScrollViewController::viewDidLoad();
    }
    std::shared_ptr<kit::ScrollView> list = std::make_shared<kit::ScrollView>();
};

TEST_F(VLScrollViewControllerTest, AListHandedOverEarlyIsKept) {
    auto eager = std::make_shared<EagerListScreen>();
    eager->setScrollViewForcedWidth(-1); // before the view exists: loads it
    EXPECT_TRUE(eager->isViewLoaded());
    stack->pushViewController(eager, false);
    window->layoutIfNeeded();
    // The early list is kept and placed in the container under the screen's view, and the 300
    // maximum is applied.
    EXPECT_EQ(eager->container()->superview(), eager->view().get());
    EXPECT_EQ(eager->scrollView(), eager->list);
    EXPECT_EQ(eager->container()->frame().size.width, 300);
}

// A tap in the top strip (y 10) animates the offset back to 0.
TEST_F(VLScrollViewControllerTest, TappingTheTopStripScrollsBackToTheTop) {
    auto s = show(std::make_shared<ListScreen>(3000.0));
    s->list->setContentOffset({0, 500});
    host->tap({200, 10});
    advance(0.5);
    EXPECT_EQ(s->list->contentOffset().y, 0);
}

} // namespace
} // namespace velmora::test
