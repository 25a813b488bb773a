/*
 * Checks how a layer's frame follows from position, anchor point, bounds and transform, how
 * sublayers are ordered and moved, how points convert and hit-test through a rotated layer, and
 * when a delegate's layout runs.
 */
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kit {
namespace {

class LayerTree : public testing::Test {
protected:
    void SetUp() override { RunLoop::sharedInstance().useVirtualClock(0); }
};

TEST_F(LayerTree, FrameFollowsPositionAnchorAndBounds) {
    auto layer = Layer::make();
    layer->setFrame({10, 20, 100, 50});
    // The default anchor is the centre, so position is the frame's midpoint: 10 + 100/2 and 20 +
    // 50/2.
    EXPECT_EQ(layer->position(), (Point{60, 45}));
    EXPECT_EQ(layer->bounds(), (Rect{0, 0, 100, 50}));
    layer->setAnchorPoint({0, 1});
    // Position stays put and the frame moves around it: y = 45 − 1 × 50.
    EXPECT_EQ(layer->frame(), (Rect{60, -5, 100, 50}));
    layer->setTransform(AffineTransform::scaling(2, 2));
    // Scaling is about the anchor: the size doubles and y = 45 − 1 × 100.
    EXPECT_EQ(layer->frame(), (Rect{60, -55, 200, 100}));
}

TEST_F(LayerTree, SublayerOrderAndMoves) {
    auto root = Layer::make();
    auto a = Layer::make(), b = Layer::make(), c = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerBelow(c, b);
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{a, c, b}));
    root->insertSublayerAbove(a, b); // moving within the same superlayer
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{c, b, a}));
    auto other = Layer::make();
    other->addSublayer(b);
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{c, a}));
    EXPECT_EQ(b->superlayer(), other);
    b->addSublayer(other); // would make a cycle: refused
    EXPECT_TRUE(b->sublayers().empty());
    a->removeFromSuperlayer();
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{c}));
}

TEST_F(LayerTree, ConvertsPointsThroughTransformsAndHitTests) {
    auto root = Layer::make();
    root->setFrame({0, 0, 300, 300});
    auto board = Layer::make();
    board->setFrame({50, 50, 200, 200});
    board->setTransform(AffineTransform::rotation(M_PI)); // turned about its centre
    root->addSublayer(board);
    auto tile = Layer::make();
    tile->setFrame({0, 0, 40, 40});
    board->addSublayer(tile);

    // Tile's origin is 100 up and left of board's centre; the half turn puts it 100 down and right
    // of that centre at (150, 150).
    Point p = tile->convertPointToLayer({0, 0}, root.get());
    EXPECT_NEAR(p.x, 250, 1e-9);
    EXPECT_NEAR(p.y, 250, 1e-9);
    // (230, 230) is (80, 80) from board's centre, turned to (−80, −80), plus board's own centre
    // (100, 100).
    Point back = tile->convertPointFromLayer({230, 230}, root.get());
    EXPECT_NEAR(back.x, 20, 1e-9);
    EXPECT_NEAR(back.y, 20, 1e-9);

    EXPECT_EQ(root->hitTest({230, 230}), tile);
    // (60, 60) lands at board's (190, 190), inside the board but past the 40-point tile.
    EXPECT_EQ(root->hitTest({60, 60}), board);
    EXPECT_EQ(root->hitTest({10, 10}), root);
    tile->setHidden(true);
    EXPECT_EQ(root->hitTest({230, 230}), board);
}

TEST_F(LayerTree, LayoutRunsWhereNeededAndAfterResizes) {
    struct Counter : LayerDelegate {
        int layouts = 0;
        void layoutSublayersOfLayer(Layer&) override { ++layouts; }
    };
    auto counter = std::make_shared<Counter>();
    auto root = Layer::make();
    auto child = Layer::make();
    child->setDelegate(counter);
    root->addSublayer(child);
    root->layoutIfNeeded();
    EXPECT_EQ(counter->layouts, 0);
    child->setBounds({0, 0, 10, 10});
    root->layoutIfNeeded();
    root->layoutIfNeeded();
    // The resize marks the child once; the second pass finds nothing to do.
    EXPECT_EQ(counter->layouts, 1);
    child->setPosition({5, 5}); // moving is no resize
    root->layoutIfNeeded();
    EXPECT_EQ(counter->layouts, 1);
}

TEST_F(LayerTree, SubclassesSeeFrameChangesThroughTheirBoundsSetter) {
    struct Rounded : Layer {
        void setBounds(const Rect& r) override {
            Layer::setBounds(r);
            setCornerRadius(std::max(std::ceil(r.size.width / 8), 1.0));
        }
    };
    auto square = std::make_shared<Rounded>();
    square->setFrame({0, 0, 20, 20});
    // setFrame reaches the overridden setBounds: ceil(20 / 8) = 3, above the floor of 1.
    EXPECT_DOUBLE_EQ(square->cornerRadius(), 3);
}

} // namespace
} // namespace kit
