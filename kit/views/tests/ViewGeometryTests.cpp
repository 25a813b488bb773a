/*
 * Tests View geometry: frame, bounds and centre stay consistent, including under a transform, and
 * points and rectangles convert between views through scrolled bounds and scaling. Hit testing
 * skips hidden, nearly transparent and non-interactive views, prefers the frontmost, and never
 * finds points outside a parent's bounds. It also covers a pointInside override, subview order
 * kept in step with layer order, and window hooks reaching a whole subtree. Each view comes from
 * ViewTest::addView, which adds it to the window unless a parent is given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/layers/Layer.h"
#include "kit/views/tests/ViewTestSupport.h"

namespace kit {
namespace {

using testing::ViewTest;

// Compares with a 1e-9 tolerance, since transforms and conversions give floating-point rounding.
void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

class ViewGeometryTest : public ViewTest {};

TEST_F(ViewGeometryTest, FrameBoundsAndCenterDescribeTheSameRectangle) {
    auto view = addView({10, 20, 100, 50});
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    // Centre is origin plus half the size: (10 + 50, 20 + 25) = (60, 45).
    EXPECT_EQ(view->center(), Point(60, 45));

    view->setCenter({100, 100});
    // The origin is the centre minus half the size: (100 - 50, 100 - 25) = (50, 75).
    EXPECT_EQ(view->frame(), Rect(50, 75, 100, 50));
    view->setBounds({0, 0, 40, 40});
    // The bounds change about the fixed centre: (100 - 20, 100 - 20) = (80, 80).
    EXPECT_EQ(view->frame(), Rect(80, 80, 40, 40));

    // A turned view's frame is the box around it; its bounds do not change.
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 4));
    // A 40 x 40 square turned 45 degrees has a bounding box 40 times the square root of 2 (about
    // 56.57) wide.
    EXPECT_NEAR(view->frame().width(), 40 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(view->bounds().size, Size(40, 40));
    EXPECT_EQ(view->center(), Point(100, 100));
}

TEST_F(ViewGeometryTest, PointsAndRectanglesConvertBetweenViews) {
    auto outer = addView({100, 200, 200, 200});
    auto inner = addView({10, 20, 50, 50}, outer.get());
    auto scrolled = addView({0, 0, 100, 100}, outer.get());
    scrolled->setBounds({30, 40, 100, 100}); // content scrolled by (30, 40)
    auto scaled = addView({100, 100, 40, 40}, outer.get());
    scaled->setTransform(AffineTransform::scaling(2, 2));

    // inner's origin (10, 20) inside outer at (100, 200) is window point (110, 220); a null target
    // means window coordinates.
    expectNear(inner->convertPointTo({0, 0}, nullptr), {110, 220});
    expectNear(inner->convertPointTo({5, 5}, outer.get()), {15, 25});
    expectNear(inner->convertPointFrom({110, 220}, nullptr), {0, 0});
    // The bounds origin (30, 40) is drawn at scrolled's top-left corner, which is outer's (0, 0).
    expectNear(scrolled->convertPointTo({30, 40}, outer.get()), {0, 0});
    // inner's origin is outer (10, 20), which in scrolled is (10 + 30, 20 + 40) = (40, 60).
    expectNear(inner->convertPointTo({0, 0}, scrolled.get()), {40, 60});
    // The scaled view grows about its centre (120, 120): it covers 80...160.
    expectNear(scaled->convertPointTo({0, 0}, outer.get()), {80, 80});
    expectNear(scaled->convertPointTo({40, 40}, outer.get()), {160, 160});
    // The inverse mapping: outer (160, 160) is scaled's bottom-right corner of its 40 x 40 bounds.
    expectNear(scaled->convertPointFrom({160, 160}, outer.get()), {40, 40});

    // inner's rectangle is outer (10, 20) to (20, 30). scaled maps an outer point p to (p - 80) /
    // 2, giving x (10 - 80) / 2 = -35, y (20 - 80) / 2 = -30 and width 10 / 2 = 5.
    const Rect r = inner->convertRectTo({0, 0, 10, 10}, scaled.get());
    EXPECT_NEAR(r.x(), -35, 1e-9);
    EXPECT_NEAR(r.y(), -30, 1e-9);
    EXPECT_NEAR(r.width(), 5, 1e-9);
}

// One hit-test case: a label for SCOPED_TRACE, a function that alters the target, and whether the
// target is expected to be hit.
struct HitCase {
    const char* name;
    void (*setUp)(View& target);
    bool hit;
};

TEST_F(ViewGeometryTest, HitTestingSkipsViewsThatTakeNoTouches) {
    // Alpha 0.009 is skipped while exactly 0.01 still takes touches, which pins down the
    // threshold.
    const HitCase cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha below 0.01", [](View& v) { v.setAlpha(0.009); }, false},
        {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    // Each case builds a fresh parent and target and removes the parent at the end, so no case
    // sees another's views.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = addView({0, 0, 200, 200});
        auto target = addView({50, 50, 50, 50}, parent.get());
        c.setUp(*target);
        // (60, 60) lies in the target's frame (50 to 100). When the target is skipped, the hit
        // falls back to the parent.
        View* hit = window->hitTest({60, 60}, nullptr);
        EXPECT_EQ(hit, c.hit ? target.get() : parent.get());
        parent->removeFromSuperview();
    }
}

TEST_F(ViewGeometryTest, HitTestingPrefersTheFrontmostAndStaysInsideParents) {
    auto parent = addView({0, 0, 100, 100});
    auto back = addView({10, 10, 50, 50}, parent.get());
    auto front = addView({30, 30, 50, 50}, parent.get());
    auto overhang = addView({80, 80, 60, 60}, parent.get()); // reaches outside the parent

    // (40, 40) is in both back and front; front was added later and is on top.
    EXPECT_EQ(window->hitTest({40, 40}, nullptr), front.get());
    EXPECT_EQ(window->hitTest({15, 15}, nullptr), back.get());
    // (90, 90) is inside the parent and inside overhang, which covers 80 to 140.
    EXPECT_EQ(window->hitTest({90, 90}, nullptr), overhang.get());
    // (120, 120) is in overhang but outside the parent's bounds, so the search never descends into
    // the parent and the window itself is hit.
    EXPECT_EQ(window->hitTest({120, 120}, nullptr), window.get()); // outside the parent: not found
    // Edges: the left and top edges are inside, the right and bottom ones outside.
    EXPECT_EQ(window->hitTest({0, 0}, nullptr), parent.get());
    // x = 100 is the parent's right edge, which counts as outside.
    EXPECT_EQ(window->hitTest({100, 50}, nullptr), window.get());

    // Once it is moved to the front, back wins at the shared point (40, 40).
    parent->bringSubviewToFront(back.get());
    EXPECT_EQ(window->hitTest({40, 40}, nullptr), back.get());
}

// A view that takes touches a margin beyond its bounds.
class GenerousView : public View {
public:
    // Growing the bounds by 20 on every side turns a 20 x 20 view's touch area into -20 to 40 on
    // each axis.
    bool pointInside(Point p, const Event*) const override { return bounds().insetBy(-20, -20).contains(p); }
};

TEST_F(ViewGeometryTest, PointInsideCanBeOverridden) {
    auto view = addView<GenerousView>({100, 100, 20, 20});
    // (85, 85) is 15 points left of and above the frame, inside the margin. (75, 85) is 25 points
    // to the left, beyond it.
    EXPECT_EQ(window->hitTest({85, 85}, nullptr), view.get());
    EXPECT_EQ(window->hitTest({75, 85}, nullptr), window.get());
}

// Lists the subviews as raw pointers in stored order, so orders compare by identity.
std::vector<View*> order(const View& parent) {
    std::vector<View*> result;
    for (const auto& v : parent.subviews()) result.push_back(v.get());
    return result;
}

TEST_F(ViewGeometryTest, SubviewOrderFollowsInsertionsAndKeepsLayersInStep) {
    auto parent = addView({0, 0, 100, 100});
    auto a = addView({}, parent.get());
    auto b = addView({}, parent.get());
    auto c = std::make_shared<View>();
    // Inserting below a puts c first, at the back.
    parent->insertSubviewBelow(c, a.get());
    EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), a.get(), b.get()}));
    parent->insertSubviewAbove(c, b.get()); // moving an existing subview
    EXPECT_EQ(order(*parent), (std::vector<View*>{a.get(), b.get(), c.get()}));
    // b moves to index 0, the back.
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(order(*parent), (std::vector<View*>{b.get(), a.get(), c.get()}));

    // A plain sublayer added beside the views keeps its place relative to them.
    auto extra = Layer::make();
    // A plain layer goes in directly above a's layer, outside the subview list.
    parent->layer()->insertSublayerAbove(extra, a->layer());
    auto d = std::make_shared<View>();
    parent->insertSubviewAt(d, 2); // between a and c
    const auto& layers = parent->layer()->sublayers();
    // Four view layers plus extra. Subview index 2 counts views only, so d's layer goes in after
    // extra, which keeps its place above a's layer.
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0], b->layer());
    EXPECT_EQ(layers[1], a->layer());
    EXPECT_EQ(layers[2], extra);
    EXPECT_EQ(layers[3], d->layer());
    EXPECT_EQ(layers[4], c->layer());

    // Removal clears the superview, window and superlayer, while the remaining siblings keep the
    // window.
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(a->window(), nullptr);
    EXPECT_EQ(a->layer()->superlayer(), nullptr);
    EXPECT_EQ(order(*parent), (std::vector<View*>{b.get(), d.get(), c.get()}));
    EXPECT_EQ(c->window(), window.get());
}

// Counts the hierarchy hooks it hears.
class HookView : public View {
public:
    // Records the window after each move, so leaving the window records nullptr.
    void didMoveToWindow() override { windows.push_back(window()); }
    void didMoveToSuperview() override { ++superviewMoves; }
    std::vector<Window*> windows;
    int superviewMoves = 0;
};

// child hears window moves through its container even though its own superview never changes. The
// one superview move comes from being added to container.
TEST_F(ViewGeometryTest, WindowHooksReachTheWholeSubtree) {
    auto container = std::make_shared<View>();
    auto child = std::make_shared<HookView>();
    container->addSubview(child);
    // container is not in a window yet, so no window hook has run.
    EXPECT_TRUE(child->windows.empty());
    window->addSubview(container);
    container->removeFromSuperview();
    EXPECT_EQ(child->windows, (std::vector<Window*>{window.get(), nullptr}));
    EXPECT_EQ(child->superviewMoves, 1);
}

} // namespace
} // namespace kit
