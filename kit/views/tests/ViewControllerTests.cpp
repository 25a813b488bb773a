/*
 * Tests ViewController: the root view loads lazily, only once, and its layout runs between the
 * will and did layout hooks. A new window root swaps in with interleaved appearance calls, and
 * only screens in the window hear of rotation. Tests also cover parent and child links, the
 * nearest navigation stack, and appearance calls that reach only children whose views are shown.
 * RecordingScreen writes entries such as "A load" and "A willAppear" into the shared log each test
 * passes in.
 */
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using testing::RecordingScreen;
using testing::ViewTest;
using Log = std::vector<std::string>;

// The log shared by the RecordingScreens of a test, so their calls can be compared in one order.
class ViewControllerTest : public ViewTest {
protected:
    Log log;
};

// Records the root view's own layout between the screen's two layout hooks.
class LayoutScreen : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    // Logs its own layoutSubviews, so the test can see it falls between the screen's two hooks.
    class RootView : public View {
    public:
        explicit RootView(Log& log)
            : log_(log) {}
        void layoutSubviews() override { log_.push_back("root layout"); }

    private:
        Log& log_;
    };
    // The root view writes into this class's own `log` member, kept apart from the fixture log
    // passed to the constructor. That way screen->log holds only the layout entries.
    void loadView() override { setView(std::make_shared<RootView>(log)); }
    void viewWillLayoutSubviews() override { log.push_back("willLayout"); }
    void viewDidLayoutSubviews() override { log.push_back("didLayout"); }
    Log log;
};

class RotationScreen : public ViewController {
public:
    // Keeps the target orientation and duration of each coming rotation; didRotate below keeps the
    // orientation it left.
    void willRotateToInterfaceOrientationDuration(Orientation to, double duration) override {
        coming.push_back(to);
        durations.push_back(duration);
    }
    void didRotateFromInterfaceOrientation(Orientation from) override { rotations.push_back(from); }
    std::vector<Orientation> coming;
    std::vector<double> durations;
    std::vector<Orientation> rotations;
};

TEST_F(ViewControllerTest, RootViewLoadsOnceOnFirstRequestAndItsLayoutRunsTheHooks) {
    auto screen = std::make_shared<LayoutScreen>("A", log);
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_TRUE(log.empty());
    auto view = screen->view();
    EXPECT_TRUE(screen->isViewLoaded());
    // A second request returns the same view without loading again.
    EXPECT_EQ(screen->view(), view);
    EXPECT_EQ(log, Log{"A load"});

    window->addSubview(view);
    view->setNeedsLayout();
    // Runs the pending layout of the root view, which sits inside the willLayout and didLayout
    // hooks.
    window->updateIfNeeded();
    EXPECT_EQ(screen->log, (Log{"willLayout", "root layout", "didLayout"}));
}

TEST_F(ViewControllerTest, WindowRootScreensSwapWithAppearanceCalls) {
    auto a = std::make_shared<RecordingScreen>("A", log);
    auto b = std::make_shared<RecordingScreen>("B", log);
    window->setRootViewController(a);
    EXPECT_EQ(log, (Log{"A load", "A willAppear", "A didAppear"}));
    EXPECT_EQ(window->rootView(), a->view());
    EXPECT_EQ(a->view()->frame(), window->bounds());

    log.clear();
    window->setRootViewController(b);
    // The old screen starts to disappear before the new one loads and starts to appear; both then
    // finish in the same order.
    EXPECT_EQ(log, (Log{"A willDisappear", "B load", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(a->appearance(), ViewController::Appearance::Disappeared);
}

TEST_F(ViewControllerTest, ScreensInTheWindowHearOfRotationBeforeAndAfter) {
    auto shown = std::make_shared<RotationScreen>();
    auto hidden = std::make_shared<RotationScreen>();
    window->setRootViewController(shown);
    // Loads hidden's view without putting it in the window, so it gets no rotation calls.
    hidden->view();
    window->rotateTo(Orientation::LandscapeLeft);
    window->rotateTo(Orientation::Portrait);
    EXPECT_EQ(shown->coming, (std::vector<Orientation>{Orientation::LandscapeLeft, Orientation::Portrait}));
    EXPECT_EQ(shown->durations, (std::vector<double>{0.3, 0.3}));
    // didRotate passes the orientation left: Portrait for the first turn and LandscapeLeft for the
    // second.
    EXPECT_EQ(shown->rotations,
              (std::vector<Orientation>{Orientation::Portrait, Orientation::LandscapeLeft}));
    EXPECT_TRUE(hidden->rotations.empty());
    EXPECT_TRUE(hidden->coming.empty());
}

TEST_F(ViewControllerTest, ChildrenKnowTheirParentAndTheNearestNavigationStack) {
    auto inner = std::make_shared<ViewController>();
    auto middle = std::make_shared<ViewController>();
    auto navigation = NavigationController::make(middle);
    middle->addChildViewController(inner);
    EXPECT_EQ(inner->parentViewController(), middle);
    EXPECT_EQ(inner->navigationController(), navigation.get());
    EXPECT_EQ(middle->navigationController(), navigation.get());
    EXPECT_EQ(navigation->navigationController(), nullptr);

    // No cycles, and a child moves rather than being shared.
    inner->addChildViewController(middle);
    // Making middle a child of its own child would form a cycle, so middle stays under the
    // navigation controller.
    EXPECT_EQ(middle->parentViewController(), navigation);
    auto other = std::make_shared<ViewController>();
    // Adding inner to another parent takes it away from middle.
    other->addChildViewController(inner);
    EXPECT_TRUE(middle->childViewControllers().empty());
    // other is in no navigation stack, so inner no longer finds one.
    EXPECT_EQ(inner->navigationController(), nullptr);
    inner->removeFromParentViewController();
    EXPECT_EQ(inner->parentViewController(), nullptr);
    EXPECT_TRUE(other->childViewControllers().empty());
}

TEST_F(ViewControllerTest, AppearanceCallsReachChildrenWhoseViewsAreShownOnly) {
    auto parent = std::make_shared<RecordingScreen>("P", log);
    auto shown = std::make_shared<RecordingScreen>("S", log);
    auto offscreen = std::make_shared<RecordingScreen>("O", log);
    parent->addChildViewController(shown);
    parent->addChildViewController(offscreen);
    parent->view()->addSubview(shown->view());
    log.clear();
    // offscreen is a child, but its view is not in the parent's view, so it hears nothing. The
    // parent's will and did calls each come before the shown child's.
    window->setRootViewController(parent);
    EXPECT_EQ(log, (Log{"P willAppear", "S willAppear", "P didAppear", "S didAppear"}));
    // Repeating a direction changes nothing.
    log.clear();
    // The parent has already appeared, so another appearing transition logs nothing.
    parent->beginAppearanceTransition(true, false);
    parent->endAppearanceTransition();
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace kit
