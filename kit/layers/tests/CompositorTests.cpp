#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Context.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/Compositor.h"
#include "kit/layers/Fingerprint.h"
#include "kit/layers/KeyframeAnimation.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/layers/TextLayer.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <new>

namespace kit {
namespace {

const Color kRed = Color::rgba(1, 0, 0);
const Color kBlue = Color::rgba(0, 0, 1);

void expectColor(const Image& image, Point p, const Color& expected, double tolerance = 0.03) {
    Color c = image.colorAt(p);
    EXPECT_NEAR(c.red, expected.red, tolerance) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(c.green, expected.green, tolerance) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(c.blue, expected.blue, tolerance) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(c.alpha, expected.alpha, tolerance) << "at " << p.x << "," << p.y;
}

void snapshot(const Image& image, const std::string& name) {
    auto folder = std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "layers";
    std::filesystem::create_directories(folder);
    image.writePNG(folder / (name + ".png"));
}

// A layer kind the compositor knows nothing of: a bar as long as the shown line width.
class MeterLayer : public Layer {
public:
    bool drawsContent() const override { return true; }
    void drawShownContent(Context& context, const LayerProperties& shown) override {
        context.setFillColor(kBlue);
        context.fillRect({0, 0, shown.lineWidth, bounds().size.height});
    }
    uint64_t shownContentKey(const LayerProperties& shown) const override {
        return Fingerprint().add(shown.lineWidth).value();
    }
};

Path triangle(Point a, Point b, Point c) {
    Path path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closePath();
    return path;
}

// A layer made here takes the address of the one made before, as the heap may do with any layer.
alignas(ShapeLayer) unsigned char reusedBlock[sizeof(ShapeLayer)];

std::shared_ptr<ShapeLayer> shapeInTheReusedBlock(const Path& path) {
    std::shared_ptr<ShapeLayer> shape(new (reusedBlock) ShapeLayer, [](ShapeLayer* s) { s->~ShapeLayer(); });
    shape->setFrame({0, 0, 100, 100});
    shape->setPath(path);
    return shape;
}

int pixelsDiffering(const Image& a, const Image& b) {
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            differing += !(a.pixel(x, y) == b.pixel(x, y));
    return differing;
}

class CompositorTest : public testing::Test {
protected:
    void SetUp() override {
        RunLoop::sharedInstance().useVirtualClock(10);
        root_->setFrame({0, 0, 100, 100});
        root_->setBackgroundColor(Color::white());
    }

    LayerPtr addBox(const Rect& frame, const Color& color, LayerPtr parent = nullptr) {
        auto layer = Layer::make();
        layer->setFrame(frame);
        layer->setBackgroundColor(color);
        (parent ? parent : root_)->addSublayer(layer);
        return layer;
    }

    LayerPtr root_ = Layer::make();
    Compositor compositor_{2};
};

TEST_F(CompositorTest, OpacityAppliesToTheWholeSubtreeOnce) {
    addBox({0, 0, 40, 40}, kRed)->setOpacity(0.5);
    auto parent = addBox({50, 50, 40, 40}, kBlue);
    addBox({0, 0, 40, 40}, kRed, parent);
    parent->setOpacity(0.5);
    auto image = compositor_.renderImage(*root_);
    snapshot(*image, "opacity");
    ASSERT_EQ(image->pixelWidth(), 200);
    expectColor(*image, {20, 20}, Color::rgba(1, 0.5, 0.5));
    // The blue beneath the red child does not show through: the group fades as one.
    expectColor(*image, {70, 70}, Color::rgba(1, 0.5, 0.5));
}

TEST_F(CompositorTest, RotationAndCornerRadiusShapeWhatIsDrawn) {
    auto bar = addBox({20, 40, 60, 20}, kRed);
    bar->setTransform(AffineTransform::rotation(M_PI / 2));
    auto disc = addBox({0, 0, 30, 30}, kBlue);
    disc->setCornerRadius(15);
    auto image = compositor_.renderImage(*root_);
    snapshot(*image, "rotation-radius");
    expectColor(*image, {50, 25}, kRed);
    expectColor(*image, {25, 50}, Color::white());
    expectColor(*image, {15, 15}, kBlue);
    expectColor(*image, {1.5, 1.5}, Color::white());
}

TEST_F(CompositorTest, ShadowFallsBeneathAndIsBlurred) {
    auto card = addBox({30, 20, 40, 40}, Color::white());
    card->setShadowOpacity(1);
    card->setShadowRadius(4);
    card->setShadowOffset({0, 10});
    auto image = compositor_.renderImage(*root_);
    snapshot(*image, "shadow");
    expectColor(*image, {50, 40}, Color::white()); // the card covers its own shadow
    Color under = image->colorAt({50, 65});
    Color edge = image->colorAt({50, 72});
    EXPECT_LT(under.red, 0.35);
    EXPECT_GT(edge.red, under.red); // fading out towards the blur's edge
    EXPECT_LT(edge.red, 0.98);
    expectColor(*image, {50, 90}, Color::white());
    expectColor(*image, {10, 40}, Color::white());
}

TEST_F(CompositorTest, TextLayerDrawsItsStringInItsBounds) {
    auto text = TextLayer::make();
    text->setFrame({10, 10, 80, 30});
    text->setString("HELLO");
    text->setFontSize(20);
    text->setForegroundColor(Color::black());
    text->setAlignment(TextAlignment::Center);
    root_->addSublayer(text);
    auto image = compositor_.renderImage(*root_);
    snapshot(*image, "text");
    int dark = 0, darkOutside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            bool isDark = image->pixel(x, y).red < 0.5;
            bool inside = x >= 20 && x < 180 && y >= 20 && y < 80;
            (inside ? dark : darkOutside) += isDark;
        }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(darkOutside, 0);
}

TEST_F(CompositorTest, WrappedTextIsCutWithAnEllipsisAtTheBoundsHeight) {
    root_->setBounds({0, 0, 200, 100});
    auto text = TextLayer::make();
    text->setFrame({10, 10, 180, 40});
    text->setString("A MESSAGE MUCH TOO LONG FOR TWO LINES OF THIS BANNER, SO IT ENDS EARLY");
    text->setFontSize(16);
    text->setForegroundColor(Color::black());
    text->setAlignment(TextAlignment::Center);
    text->setWrapped(true);
    text->setTruncation(TextLayer::Truncation::End);
    root_->addSublayer(text);
    EXPECT_EQ(text->layoutOptions().maxLines, 2);
    EXPECT_GT(text->preferredSize().height, 40);
    auto image = compositor_.renderImage(*root_);
    snapshot(*image, "text-truncated");
    int darkBelow = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            darkBelow += image->pixel(x, y).red < 0.5;
    EXPECT_EQ(darkBelow, 0);
}

TEST_F(CompositorTest, ShapeLayerFillsItsPath) {
    auto shape = ShapeLayer::make();
    shape->setFrame({0, 0, 100, 100});
    Path triangle;
    triangle.moveTo({0, 0});
    triangle.lineTo({100, 0});
    triangle.lineTo({0, 100});
    triangle.closePath();
    shape->setPath(triangle);
    shape->setFillColor(kBlue);
    root_->addSublayer(shape);
    auto image = compositor_.renderImage(*root_);
    expectColor(*image, {20, 20}, kBlue);
    expectColor(*image, {80, 80}, Color::white());
}

TEST_F(CompositorTest, ContentsCrossFadeAndGravity) {
    auto red = Image::render({10, 10}, 2, [](Context& c) {
        c.setFillColor(kRed);
        c.fillRect({0, 0, 10, 10});
    });
    auto blue = Image::render({10, 10}, 2, [](Context& c) {
        c.setFillColor(kBlue);
        c.fillRect({0, 0, 10, 10});
    });
    auto tile = Layer::make();
    tile->setFrame({0, 0, 50, 50});
    tile->setContents(red);
    tile->setContentsGravity(ContentsGravity::Center);
    root_->addSublayer(tile);
    auto photo = Layer::make();
    photo->setFrame({60, 60, 30, 30});
    photo->setContents(blue);
    photo->setCornerRadius(15); // a round photo
    root_->addSublayer(photo);
    auto fade = BasicAnimation::make("contents", red, blue, 1.0);
    tile->addAnimation(fade);
    auto image = compositor_.renderImage(*root_, Clock::mediaTime() + 0.5);
    expectColor(*image, {25, 25}, Color::rgba(0.5, 0, 0.5));
    expectColor(*image, {5, 5}, Color::white()); // centred at its own size, not stretched
    expectColor(*image, {75, 75}, kBlue);
    expectColor(*image, {61, 61}, Color::white());
}

// A square of the board's wave fades in from a blank image of another size while it scales: what
// shows is the new image at its share, edges included, as the same image at that opacity shows.
TEST_F(CompositorTest, CrossFadeFromOrToNothingIsTheImageAtItsShare) {
    auto blank = Image::create({1, 1}, 2);
    auto tile = Image::render({20, 20}, 2, [](Context& c) {
        c.setFillColor(kRed);
        c.fillRect({0, 0, 20, 20});
        c.setFillColor(kBlue);
        c.fillRect({5, 5, 10, 10});
    });
    const Rect scaled{10.3, 12.7, 37.7, 37.7};
    struct Case {
        ImagePtr from, to;
        double opacityOfTile;
    };
    const Case cases[] = {{blank, tile, 0.4}, {tile, blank, 0.6}};
    for (const Case& c : cases) {
        auto fading = Layer::make();
        fading->setFrame(scaled);
        fading->setContents(c.to);
        fading->addAnimation(BasicAnimation::make("contents", c.from, c.to, 1.0));
        root_->addSublayer(fading);
        auto faded = compositor_.renderImage(*root_, Clock::mediaTime() + 0.4);
        fading->removeFromSuperlayer();

        auto still = Layer::make();
        still->setFrame(scaled);
        still->setContents(tile);
        still->setOpacity(c.opacityOfTile);
        root_->addSublayer(still);
        auto expected = compositor_.renderImage(*root_);
        still->removeFromSuperlayer();
        EXPECT_EQ(pixelsDiffering(*faded, *expected), 0) << "share " << c.opacityOfTile;
    }
}

TEST_F(CompositorTest, AnimationsShowAtTheRenderedMediaTime) {
    auto box = addBox({0, 0, 50, 50}, kRed);
    box->addAnimation(BasicAnimation::make("position.x", 25.0, 75.0, 1.0));
    double now = Clock::mediaTime();
    auto start = compositor_.renderImage(*root_, now);
    auto later = compositor_.renderImage(*root_, now + 0.99);
    expectColor(*start, {10, 25}, kRed);
    expectColor(*later, {10, 25}, Color::white());
    expectColor(*later, {90, 25}, kRed);
}

TEST_F(CompositorTest, FramesReuseCachesAndRedrawOnlyWhatChanged) {
    auto card = addBox({10, 10, 30, 30}, kBlue);
    card->setShadowOpacity(0.5);
    card->setCornerRadius(4);
    auto label = TextLayer::make();
    label->setFrame({50, 50, 40, 20});
    label->setString("A");
    label->setFontSize(14);
    root_->addSublayer(label);

    compositor_.renderFrame(*root_);
    EXPECT_EQ(compositor_.statistics().shadowRenders, 1);
    EXPECT_EQ(compositor_.statistics().contentDraws, 1);
    compositor_.renderFrame(*root_);
    EXPECT_TRUE(compositor_.lastDamage().empty());
    EXPECT_EQ(compositor_.statistics().layersDrawn, 0);

    card->setPosition({60, 20});
    compositor_.renderFrame(*root_);
    EXPECT_EQ(compositor_.statistics().shadowRenders, 0); // moved, not changed
    EXPECT_EQ(compositor_.statistics().contentDraws, 0);
    EXPECT_GT(compositor_.statistics().damagedPixels, 0);
    EXPECT_LT(compositor_.statistics().damagedPixels, 200 * 200 / 2);
}

// A screen dims while another slides over it, as in a push: the dimmed screen is drawn once as one
// picture and placed on later frames, redrawn in the picture where its content changes, and every
// frame equals a drawing from scratch.
TEST_F(CompositorTest, AScreenInATransitionIsDrawnOnceAsOnePicture) {
    auto leaving = addBox({0, 0, 100, 100}, Color::white());
    auto card = addBox({10, 10, 40, 40}, kBlue, leaving);
    card->setShadowOpacity(0.5);
    card->setCornerRadius(4);
    auto label = TextLayer::make();
    label->setFrame({10, 60, 80, 20});
    label->setString("Turn");
    label->setFontSize(14);
    leaving->addSublayer(label);
    auto arriving = addBox({100, 0, 100, 100}, kRed);
    compositor_.renderFrame(*root_);

    auto dim = KeyframeAnimation::make("opacity");
    dim->setValues({1.0, 0.8, 0.8});
    dim->setKeyTimes({0, 0.5, 1});
    dim->setDuration(0.4);
    leaving->addAnimation(dim);
    arriving->addAnimation(BasicAnimation::make("position.x", 150.0, 50.0, 0.4));
    struct Step {
        double time;
        int pictures; // pictures made whole in this frame
        int updates;  // pictures redrawn where they changed
    };
    // The first frame of the dimming makes the picture; a frame with a new colour redraws the card
    // in it; once the dimming ends no picture is used.
    const Step steps[] = {{0.05, 1, 0}, {0.1, 0, 0},  {0.15, 0, 0}, {0.25, 0, 0},
                          {0.3, 0, 1},  {0.35, 0, 0}, {0.45, 0, 0}};
    const double start = Clock::mediaTime();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        if (step.time == 0.3) card->setBackgroundColor(kRed);
        if (step.time == 0.45) leaving->removeAllAnimations();
        const Image& frame = compositor_.renderFrame(*root_, start + step.time);
        EXPECT_EQ(compositor_.statistics().transitionPictures, step.pictures);
        EXPECT_EQ(compositor_.statistics().transitionUpdates, step.updates);
        Compositor fresh{2};
        EXPECT_EQ(pixelsDiffering(frame, *fresh.renderImage(*root_, start + step.time)), 0);
    }
}

// A screen coming back from under another (a pop) has animations of its own on every frame: it is
// drawn as a group while it moves, then kept as a picture redrawn only where something changed, as
// cards pulse, a tile fades in (from a picture of its own), a layer goes and another comes.
TEST_F(CompositorTest, AScreenChangingWithinKeepsItsPictureUpToDate) {
    auto returning = addBox({0, 0, 100, 100}, Color::white());
    auto card = addBox({10, 10, 30, 30}, kBlue, returning);
    card->setShadowOpacity(0.5);
    card->setCornerRadius(4);
    auto tile = addBox({60, 10, 30, 30}, kRed, returning);
    addBox({5, 5, 10, 10}, kBlue, tile); // a group fading in of its own, within the screen's picture
    auto gone = addBox({10, 60, 20, 20}, kRed, returning);
    auto covering = addBox({0, 0, 100, 100}, kRed);
    compositor_.renderFrame(*root_);

    returning->addAnimation(BasicAnimation::make("opacity", 0.6, 1.0, 0.6));
    auto shift = KeyframeAnimation::make("position.x");
    shift->setValues({40.0, 50.0, 50.0});
    shift->setKeyTimes({0, 0.2, 1});
    shift->setDuration(0.6);
    returning->addAnimation(shift);
    auto pulse = KeyframeAnimation::make("transform.scale");
    pulse->setValues({1.0, 1.1, 1.0});
    pulse->setDuration(0.3);
    pulse->setRepeatCount(2);
    card->addAnimation(pulse);
    tile->addAnimation(BasicAnimation::make("opacity", 0.0, 1.0, 0.6));
    covering->addAnimation(BasicAnimation::make("position.x", 50.0, 150.0, 0.6));

    const double start = Clock::mediaTime();
    int pictures = 0, updates = 0;
    for (double t : {0.05, 0.1, 0.15, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5}) {
        SCOPED_TRACE(t);
        if (t == 0.35) gone->removeFromSuperlayer();
        if (t == 0.4) addBox({60, 60, 20, 20}, kBlue, returning);
        const Image& frame = compositor_.renderFrame(*root_, start + t);
        pictures += compositor_.statistics().transitionPictures;
        updates += compositor_.statistics().transitionUpdates;
        Compositor fresh{2};
        EXPECT_EQ(pixelsDiffering(frame, *fresh.renderImage(*root_, start + t)), 0);
    }
    EXPECT_EQ(pictures, 2); // the screen once it stops moving, and the tile within it
    EXPECT_GE(updates, 5);
}

TEST_F(CompositorTest, IncrementalFramesMatchFullRenders) {
    auto a = addBox({10, 10, 30, 30}, kRed);
    a->setShadowOpacity(0.6);
    a->setShadowRadius(3);
    auto b = addBox({50, 50, 30, 30}, kBlue);
    auto inner = addBox({5, 5, 10, 10}, Color::white(), b);
    auto wiggle = KeyframeAnimation::make("transform.rotation");
    wiggle->setValues({0.0, 0.3, -0.2, 0.0});
    wiggle->setDuration(0.6);
    a->addAnimation(wiggle);
    b->addAnimation(BasicAnimation::make("opacity", 1.0, 0.2, 0.6));
    double start = Clock::mediaTime();
    for (int step = 0; step <= 8; ++step) {
        double t = start + step * 0.1;
        if (step == 4) inner->removeFromSuperlayer();
        if (step == 5) a->setHidden(true);
        const Image& frame = compositor_.renderFrame(*root_, t);
        auto full = compositor_.renderImage(*root_, t);
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                Color p = frame.pixel(x, y), q = full->pixel(x, y);
                if (std::fabs(p.red - q.red) + std::fabs(p.green - q.green) + std::fabs(p.blue - q.blue) >
                    0.02)
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << "step " << step;
    }
}

// Groups share warm buffers between frames: what one left behind must not show in the next, and
// nested groups must not share one.
TEST_F(CompositorTest, TranslucentGroupsInReusedBuffersMatchFreshDrawings) {
    auto outer = addBox({5, 5, 60, 60}, kBlue);
    outer->setOpacity(0.7);
    auto inner = addBox({10, 10, 30, 30}, kRed, outer);
    addBox({5, 5, 10, 10}, Color::white(), inner);
    inner->setOpacity(0.5);
    auto faded = addBox({40, 40, 30, 30}, kBlue);
    addBox({3, 3, 10, 10}, kRed, faded);
    faded->setOpacity(0.4);
    outer->addAnimation(BasicAnimation::make("position.x", 35.0, 60.0, 0.4));
    faded->addAnimation(BasicAnimation::make("opacity", 0.4, 0.9, 0.4));
    const double start = Clock::mediaTime();
    for (double t : {0.0, 0.1, 0.2, 0.3, 0.5}) {
        SCOPED_TRACE(t);
        compositor_.renderFrame(*root_, start + t);
        // A full drawing in the buffers the frame left behind, against one in buffers of its own.
        Compositor fresh{2};
        EXPECT_EQ(pixelsDiffering(*compositor_.renderImage(*root_, start + t),
                                  *fresh.renderImage(*root_, start + t)),
                  0);
    }
}

// A screen that paints all of its group itself is drawn into a reused buffer without clearing it
// first; one that lets something through must not show what the buffer held before.
TEST_F(CompositorTest, AScreenFadingInAReusedBufferShowsNothingOlder) {
    for (double screenAlpha : {1.0, 0.5}) {
        SCOPED_TRACE(screenAlpha);
        auto root = Layer::make();
        root->setFrame({0, 0, 100, 100});
        root->setBackgroundColor(Color::white());
        auto earlier = addBox({0, 0, 100, 100}, kRed, root);
        addBox({10, 10, 20, 20}, kBlue, earlier);
        earlier->setOpacity(0.6);
        Compositor compositor{2};
        compositor.renderFrame(*root);
        earlier->removeFromSuperlayer();
        auto screen = addBox({0, 0, 100, 100}, Color::rgba(0.9, 0.9, 0.2, screenAlpha), root);
        addBox({50, 50, 20, 20}, kBlue, screen);
        screen->addAnimation(BasicAnimation::make("opacity", 0.3, 0.9, 0.4));
        const double start = Clock::mediaTime();
        for (double t : {0.0, 0.1}) {
            const Image& frame = compositor.renderFrame(*root, start + t);
            Compositor fresh{2};
            EXPECT_EQ(pixelsDiffering(frame, *fresh.renderImage(*root, start + t)), 0) << t;
        }
    }
}

TEST_F(CompositorTest, ColourAndContentsChangesOfOneOutlineAreRedrawn) {
    auto square = [](const Color& color) {
        return Image::render({20, 20}, 2, [&](Context& c) {
            c.setFillColor(color);
            c.fillRect({0, 0, 20, 20});
        });
    };
    auto box = addBox({10, 10, 30, 30}, kRed);
    auto tile = Layer::make();
    tile->setFrame({50, 50, 20, 20});
    tile->setContents(square(kRed));
    root_->addSublayer(tile);
    compositor_.renderFrame(*root_);
    box->setBackgroundColor(kBlue);
    tile->setContents(square(kBlue));
    const Image& frame = compositor_.renderFrame(*root_);
    expectColor(frame, {25, 25}, kBlue);
    expectColor(frame, {60, 60}, kBlue);
}

TEST_F(CompositorTest, ShadowOfSublayersFollowsThem) {
    auto counter = Layer::make(); // no look of its own: its shadow is its sublayer's
    counter->setFrame({20, 20, 60, 60});
    counter->setShadowOpacity(1);
    counter->setShadowRadius(4);
    counter->setShadowOffset({0, 0});
    root_->addSublayer(counter);
    auto square = addBox({0, 0, 10, 10}, kRed, counter);
    compositor_.renderFrame(*root_);
    square->setPosition({45, 45});
    const Image& frame = compositor_.renderFrame(*root_);
    auto full = compositor_.renderImage(*root_);
    for (Point p : {Point{25, 32.5}, Point{32.5, 25}, Point{70, 72.5}})
        EXPECT_EQ(frame.colorAt(p), full->colorAt(p)) << p.x << "," << p.y;
    expectColor(frame, {25, 32.5}, Color::white()); // the old shadow is gone
    EXPECT_LT(frame.colorAt({70, 72.5}).red, 0.97); // the new one is there
}

TEST_F(CompositorTest, RestackingRedrawsTheOverlap) {
    auto a = addBox({10, 10, 40, 40}, kRed);
    auto b = addBox({30, 30, 40, 40}, kBlue);
    compositor_.renderFrame(*root_);
    root_->insertSublayer(b, 0); // nothing moves or changes colour: only the order
    const Image& frame = compositor_.renderFrame(*root_);
    expectColor(frame, {40, 40}, kRed);
}

TEST_F(CompositorTest, ALayerKindDrawsItsShownValuesThroughItsOwnHook) {
    auto meter = std::make_shared<MeterLayer>();
    meter->setFrame({0, 0, 100, 20});
    meter->setValueForKeyPath("lineWidth", 20.0);
    root_->addSublayer(meter);
    meter->addAnimation(BasicAnimation::make("lineWidth", 20.0, 80.0, 1.0));
    double now = Clock::mediaTime();

    const Image& start = compositor_.renderFrame(*root_, now);
    expectColor(start, {15, 10}, kBlue);
    expectColor(start, {45, 10}, Color::white());
    const Image& halfway = compositor_.renderFrame(*root_, now + 0.5);
    EXPECT_EQ(compositor_.statistics().contentDraws, 1);
    expectColor(halfway, {45, 10}, kBlue);
    expectColor(halfway, {55, 10}, Color::white());
    compositor_.renderFrame(*root_, now + 0.5);
    EXPECT_EQ(compositor_.statistics().contentDraws, 0) << "the same shown values draw nothing again";
    EXPECT_TRUE(compositor_.lastDamage().empty());
}

// An opaque screen over a dimmed one, as in a slide: beneath it nothing is drawn, and each frame is
// the same to the pixel as one in which it hides nothing. An opaque colour just under full alpha
// draws the same pixels but lets the painter draw everything beneath it.
TEST_F(CompositorTest, WhatAnOpaqueLayerCoversIsLeftOutWithTheSamePixels) {
    struct Case {
        const char* name;
        Rect frame;          // of the covering screen, in a holder filling the root
        double holderRadius; // the holder masks its sublayers to its bounds when set
        double rotation = 0;
        double opacity = 1;
    };
    const Case cases[] = {
        {"fractional edges", {37.3, 0.4, 80, 99.2}, -1},
        {"all of the frame", {-0.3, -0.3, 100.6, 100.6}, -1},
        {"cut by square bounds", {12.6, 20.2, 120, 60}, 0},
        {"cut by rounded bounds", {-10, -10, 120, 120}, 12},
        {"turned", {20, 20, 60, 60}, -1, 0.1},
        {"translucent", {20, 20, 60, 60}, -1, 0, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawScene = [&](double coverAlpha) {
            Compositor compositor{2};
            auto root = Layer::make();
            root->setFrame({0, 0, 100, 100});
            root->setBackgroundColor(Color::white());
            auto dimmed = addBox({0, 0, 100, 100}, kBlue, root);
            auto card = addBox({10.5, 10.5, 50, 50}, kRed, dimmed);
            card->setCornerRadius(6);
            card->setShadowOpacity(0.5);
            dimmed->setOpacity(0.8);
            auto holder = addBox({0.3, 0.3, 99.4, 99.4}, Color::clear(), root);
            holder->setMasksToBounds(c.holderRadius >= 0);
            holder->setCornerRadius(std::max(0.0, c.holderRadius));
            addBox({0, 0, 30, 30}, kRed, holder); // beneath the cover, in the holder's corner
            auto cover = addBox(c.frame, Color::rgba(0.2, 0.6, 0.3, coverAlpha), holder);
            cover->setTransform(AffineTransform::rotation(c.rotation));
            cover->setOpacity(c.opacity);
            addBox({5, 5, 10, 10}, kRed, cover);
            auto frame = compositor.renderFrame(*root).copy();
            return std::make_pair(frame, compositor.statistics().layersDrawn);
        };
        auto [drawn, layers] = drawScene(1);
        auto [expected, allLayers] = drawScene(0.9999);
        EXPECT_EQ(pixelsDiffering(*drawn, *expected), 0);
        if (std::string(c.name) == "all of the frame") {
            EXPECT_EQ(layers, allLayers - 4)
                << "the dimmed screen, its card, the card's shadow and the holder's corner";
        }
    }
}

TEST_F(CompositorTest, ALayerMadeWhereADestroyedOneWasShowsItsOwnDrawing) {
    // Alike in all but the path (one path set each), and at one address.
    auto first = shapeInTheReusedBlock(triangle({0, 0}, {100, 0}, {0, 100}));
    root_->addSublayer(first);
    compositor_.renderFrame(*root_);
    first->removeFromSuperlayer();
    std::weak_ptr<Layer> destroyed = first;
    first.reset();
    ASSERT_TRUE(destroyed.expired());
    auto second = shapeInTheReusedBlock(triangle({100, 100}, {100, 0}, {0, 100}));
    root_->addSublayer(second);

    const Image& frame = compositor_.renderFrame(*root_);
    expectColor(frame, {20, 20}, Color::white());
    expectColor(frame, {80, 80}, Color::black());
    EXPECT_EQ(pixelsDiffering(frame, *compositor_.renderImage(*root_)), 0);
}

} // namespace
} // namespace kit
