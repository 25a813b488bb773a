/*
 * Tests the layout pass: layoutSubviews runs once per request and parents lay out before their
 * children. A size change asks for layout by itself; a move does not. Other tests cover how
 * autoresizing masks share a parent's growth, how turning the window resizes its root and notifies
 * observers, and how device profiles are found by name. The global layoutLog lets LoggingView
 * write into the running fixture's log. SetUp points it at that log and TearDown clears it, so
 * LoggingView logs nothing outside these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/views/tests/ViewTestSupport.h"

namespace kit {
namespace {

using testing::ViewTest;

// Null outside ViewLayoutTest, and LoggingView checks for that before logging.
std::vector<std::string>* layoutLog = nullptr;

// Logs its layout passes and, when asked, places a child in its right half.
class LoggingView : public View {
public:
    explicit LoggingView(std::string name) : name_(std::move(name)) {}
    void layoutSubviews() override {
        if (layoutLog) layoutLog->push_back(name_);
        // Gives the first subview the right half of the bounds: with width 100 that is (50, 0, 50,
        // 100).
        if (!subviews().empty()) {
            const Rect b = bounds();
            subviews().front()->setFrame({b.width() / 2, 0, b.width() / 2, b.height()});
        }
    }

private:
    std::string name_;
};

class ViewLayoutTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        layoutLog = &log;
        // A first pass clears any pending layout, and the log is emptied, so each test starts from
        // nothing.
        window->layoutIfNeeded();
        log.clear();
    }
    void TearDown() override {
        layoutLog = nullptr;
        ViewTest::TearDown();
    }
    std::vector<std::string> log;
};

TEST_F(ViewLayoutTest, LayoutRunsOncePerRequestParentsFirst) {
    auto parent = std::make_shared<LoggingView>("parent");
    auto child = std::make_shared<LoggingView>("child");
    parent->setFrame({0, 0, 100, 100});
    parent->addSubview(child);
    window->addSubview(parent);

    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(child->frame(), Rect(50, 0, 50, 100));

    log.clear();
    window->layoutIfNeeded();
    EXPECT_TRUE(log.empty()); // nothing asked for

    parent->setNeedsLayout();
    // Two requests before one pass merge into a single layoutSubviews. The child's frame is set to
    // the same value, so only the parent runs.
    parent->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent"}));

    // A new size asks for layout by itself; the child, resized by it, lays out in the same pass.
    log.clear();
    parent->setFrame({0, 0, 200, 80});
    EXPECT_TRUE(parent->needsLayout());
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    // Parent 200 x 80 puts the child at (100, 0, 100, 80).
    EXPECT_EQ(child->frame(), Rect(100, 0, 100, 80));

    // Moving a view does not.
    log.clear();
    parent->setCenter({300, 300});
    window->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
}

struct AutoresizeCase {
    const char* name;
    uint32_t mask;
    Rect expected; // child frame after the parent grows from 100 x 100 to 200 x 150
};

TEST_F(ViewLayoutTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    // Parent grows by 100 wide and 50 tall. The child (10, 20, 30, 40) has a right margin of 60
    // and a bottom margin of 40. Width alone takes all 100 and becomes 130; the left margin alone
    // takes it and moves x to 110; the right margin alone leaves the frame as it was.
    const AutoresizeCase cases[] = {
        {"none", AutoresizingNone, {10, 20, 30, 40}},
        {"width", AutoresizingFlexibleWidth, {10, 20, 130, 40}},
        {"left margin", AutoresizingFlexibleLeftMargin, {110, 20, 30, 40}},
        {"right margin", AutoresizingFlexibleRightMargin, {10, 20, 30, 40}},
        // Height 40 and bottom margin 40 take 25 points each.
        {"height and bottom", AutoresizingFlexibleHeight | AutoresizingFlexibleBottomMargin, {10, 20, 30, 65}},
        // Left 10, width 30, right 60 share 100 points in proportion: 10, 30, 60.
        {"all across", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin,
         {20, 20, 60, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = addView({0, 0, 100, 100});
        auto child = addView({10, 20, 30, 40}, parent.get());
        child->setAutoresizingMask(c.mask);
        // The mask is applied as the parent's frame changes, with no layout pass needed for the
        // check below.
        parent->setFrame({0, 0, 200, 150});
        EXPECT_EQ(child->frame(), c.expected);
        parent->removeFromSuperview();
    }
}

TEST_F(ViewLayoutTest, TurningTheWindowResizesItsRootAndTellsObservers) {
    auto root = std::make_shared<View>();
    window->setRootView(root);
    std::vector<std::string> heard;
    auto will = NotificationCenter::sharedInstance().addObserver(
        Window::kWillRotateNotification, nullptr, [&](const Notification&) {
            // The will observer sees the window's old width, 375; the did observer sees the root
            // already resized to 667.
            heard.push_back("will " + std::to_string(static_cast<int>(window->bounds().width())));
        });
    auto did = NotificationCenter::sharedInstance().addObserver(
        Window::kDidRotateNotification, nullptr, [&](const Notification&) {
            heard.push_back("did " + std::to_string(static_cast<int>(root->bounds().width())));
        });

    window->rotateTo(Orientation::LandscapeLeft);
    EXPECT_EQ(heard, (std::vector<std::string>{"will 375", "did 667"}));
    EXPECT_EQ(window->bounds().size, Size(667, 375));
    EXPECT_EQ(root->frame(), Rect(0, 0, 667, 375));
    // The shared Screen's bounds follow the window's orientation.
    EXPECT_EQ(Screen::sharedInstance().bounds().size, Size(667, 375));

    window->rotateTo(Orientation::LandscapeLeft); // no change, no news
    EXPECT_EQ(heard.size(), 2u);
    window->rotateTo(Orientation::Portrait);
    EXPECT_EQ(root->frame(), Rect(0, 0, 375, 667));
}

// Profiles are found by exact name: "Phone" with a capital letter and unknown names give nothing.
// Landscape swaps the portrait width and height.
TEST(DeviceProfileTest, ProfilesByName) {
    struct Case {
        const char* name;
        Idiom idiom;
        Size portrait;
    };
    for (const Case& c : {Case{"phone", Idiom::Phone, {375, 667}}, Case{"small-phone", Idiom::Phone, {320, 568}},
                          Case{"tablet", Idiom::Tablet, {768, 1024}}}) {
        SCOPED_TRACE(c.name);
        auto profile = DeviceProfile::named(c.name);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->idiom, c.idiom);
        EXPECT_EQ(profile->scale, 2);
        EXPECT_EQ(profile->screenSize(Orientation::Portrait), c.portrait);
        EXPECT_EQ(profile->screenSize(Orientation::LandscapeRight), Size(c.portrait.height, c.portrait.width));
    }
    EXPECT_FALSE(DeviceProfile::named("watch"));
    EXPECT_FALSE(DeviceProfile::named("Phone"));
}

} // namespace
} // namespace kit
