/*
 * Draws into images with Context and checks sampled pixels for point-to-pixel scaling, rounded
 * corners, blend modes, clipping with save and restore, transforms, strokes, image drawing, alpha,
 * shadows, transparency layers, gradients, and wrapping a cairo context made elsewhere. Each test
 * renders through Image::render, then compares pixels or point positions with colorNear. Some
 * tests also write snapshots for inspection.
 */
#include "Probe.h"
#include "kit/graphics/Context.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>

using namespace kit;

namespace {
const Color red = Color::rgba(1, 0, 0);
const Color blue = Color::rgba(0, 0, 1);
} // namespace

// At scale 3 the rectangle {2,2,4,4} covers pixels 6 through 17. Pixels 5 and 18 fall just outside
// it.
TEST(Context, DrawsInPointsAtTheImageScale) {
    auto image = Image::render({10, 10}, 3, [](Context& c) {
        c.setFillColor(red);
        c.fillRect({2, 2, 4, 4});
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 30);
    EXPECT_EQ(image->size(), (Size{10, 10}));
    EXPECT_TRUE(colorNear(image->pixel(6, 6), red));
    EXPECT_TRUE(colorNear(image->pixel(17, 17), red));
    EXPECT_TRUE(colorNear(image->pixel(18, 18), Color::clear()));
    EXPECT_TRUE(colorNear(image->pixel(5, 5), Color::clear()));
}

TEST(Context, RoundedRectHasItsOwnRadiusPerCorner) {
    // Only the top-left and bottom-right corners are round.
    auto image = Image::render({40, 40}, 2, [](Context& c) {
        c.setFillColor(blue);
        // The first and third radii are the rounded ones, and the checks below place them at the
        // top-left and bottom-right corners.
        c.fillRoundedRect({0, 0, 40, 40}, {12, 0, 12, 0});
    });
    writeSnapshot(*image, "per-corner-radii");
    EXPECT_TRUE(colorNear(image->colorAt({0.5, 0.5}), Color::clear())) << "top left is cut";
    EXPECT_TRUE(colorNear(image->colorAt({39.5, 0.5}), blue)) << "top right is square";
    EXPECT_TRUE(colorNear(image->colorAt({39.5, 39.5}), Color::clear())) << "bottom right is cut";
    EXPECT_TRUE(colorNear(image->colorAt({0.5, 39.5}), blue)) << "bottom left is square";
    // The top-left arc is centred at (12,12), and (4,4) lies about 11.3 from that centre, which is
    // within the radius of 12.
    EXPECT_TRUE(colorNear(image->colorAt({4, 4}), blue)) << "inside the arc of radius 12";
}

TEST(Context, OversizedRadiiAreCutToHalfTheShorterSide) {
    auto image = Image::render({40, 20}, 1, [](Context& c) {
        c.setFillColor(blue);
        // A radius of 100 is cut to 10, half the height of 20, which gives a capsule. The point
        // (1,10) is 9 from the arc centre (10,10), so it is filled. The point (1,1) is about 12.7
        // away, so it stays clear.
        c.fillRoundedRect({0, 0, 40, 20}, CornerRadii::all(100));
    });
    EXPECT_TRUE(colorNear(image->colorAt({20, 0.5}), blue)) << "straight top edge remains";
    EXPECT_TRUE(colorNear(image->colorAt({1, 10}), blue)) << "a capsule reaches the side at mid-height";
    EXPECT_TRUE(colorNear(image->colorAt({1, 1}), Color::clear()));
}

TEST(Context, BlendModes) {
    struct Case {
        const char* name;
        BlendMode mode;
        Color below, above, expected;
    };
    // For Multiply, (1, 0.5, 1) × (0.5, 1, 0) gives (0.5, 0.5, 0). DestinationIn keeps the lower
    // colour but takes the upper alpha. Copy and Clear replace whatever lies below.
    const Case cases[] = {
        {"normal", BlendMode::Normal, red, blue.withAlpha(0.5), Color::rgba(0.5, 0, 0.5)},
        {"multiply", BlendMode::Multiply, Color::rgba(1, 0.5, 1), Color::rgba(0.5, 1, 0),
         Color::rgba(0.5, 0.5, 0)},
        {"multiply white keeps", BlendMode::Multiply, Color::white(), blue, blue},
        {"destination-in keeps alpha", BlendMode::DestinationIn, red, blue.withAlpha(0.5),
         red.withAlpha(0.5)},
        {"destination-in clears", BlendMode::DestinationIn, red, Color::clear(), Color::clear()},
        {"copy", BlendMode::Copy, red, blue.withAlpha(0.5), blue.withAlpha(0.5)},
        {"clear", BlendMode::Clear, red, blue, Color::clear()},
    };
    for (const Case& c : cases) {
        auto image = Image::render({4, 4}, 1, [&](Context& ctx) {
            ctx.setFillColor(c.below);
            ctx.fillRect({0, 0, 4, 4});
            ctx.setBlendMode(c.mode);
            ctx.setFillColor(c.above);
            ctx.fillRect({0, 0, 4, 4});
        });
        EXPECT_TRUE(colorNear(image->pixel(2, 2), c.expected)) << c.name;
    }
}

TEST(Context, ClipAndSaveRestore) {
    auto image = Image::render({20, 20}, 1, [](Context& c) {
        c.save();
        c.clipToRect({0, 0, 10, 20});
        c.setFillColor(red);
        c.fillRect({0, 0, 20, 20});
        c.restore();
        // The fill colour is part of the saved state, so restore returns it to the default black.
        EXPECT_EQ(c.fillColor(), Color::black()) << "restore brings the colour back";
        c.setFillColor(blue);
        c.fillRect({15, 0, 5, 5});
    });
    EXPECT_TRUE(colorNear(image->pixel(5, 10), red));
    EXPECT_TRUE(colorNear(image->pixel(12, 10), Color::clear()));
    // The blue square at x 15–20 lies outside the earlier clip of x 0–10, so it can only appear if
    // restore dropped that clip.
    EXPECT_TRUE(colorNear(image->pixel(17, 2), blue)) << "the clip ended with restore";
}

TEST(Context, TransformsAreInPointsAboveTheScale) {
    auto image = Image::render({20, 20}, 2, [](Context& c) {
        c.translate(10, 10);
        c.rotate(M_PI / 2);
        // The transform is in points and leaves out the image scale of 2. The point (1,0) is
        // turned to (0,1) and then moved to (10,11).
        EXPECT_NEAR(c.transform().apply(Point{1, 0}).y, 11, 1e-9);
        c.setFillColor(red);
        // A quarter turn maps (x,y) to (−y,x). The rectangle therefore covers x 8–10 and y 10–18
        // around the centre, so (9,15) is red and (15,9) is clear.
        c.fillRect({0, 0, 8, 2}); // turned to point downwards from the centre
    });
    EXPECT_TRUE(colorNear(image->colorAt({9, 15}), red));
    EXPECT_TRUE(colorNear(image->colorAt({15, 9}), Color::clear()));
}

TEST(Context, StrokedArcWithRoundCaps) {
    auto image = Image::render({40, 40}, 2, [](Context& c) {
        c.setStrokeColor(blue);
        c.setLineWidth(6);
        c.setLineCap(LineCap::Round);
        // With y growing downwards, the angle −π/2 is the top of the circle. The arc runs from
        // (20,6) to (34,20), and (30,10) lies about 14.1 from the centre, on the arc.
        c.strokePath(Path::arc({20, 20}, 14, -M_PI / 2, 0));
    });
    writeSnapshot(*image, "arc-round-caps");
    EXPECT_TRUE(colorNear(image->colorAt({20, 6}), blue)) << "start of the arc at the top";
    // With a line width of 6, the round cap has radius 3 and reaches back to x 17 at the start
    // point.
    EXPECT_TRUE(colorNear(image->colorAt({17.5, 6}), blue)) << "the round cap reaches back past the start";
    EXPECT_TRUE(colorNear(image->colorAt({30, 10}), blue)) << "on the arc";
    EXPECT_TRUE(colorNear(image->colorAt({10, 30}), Color::clear())) << "the other quarter is empty";
}

TEST(Context, DrawImageStretchesAndHonoursScale) {
    auto source = Image::render({2, 2}, 2, [](Context& c) {
        c.setFillColor(red);
        c.fillRect({0, 0, 1, 2});
        c.setFillColor(blue);
        c.fillRect({1, 0, 1, 2});
    });
    // The source is 2 points wide at scale 2, so it is 4 pixels wide. drawImage must stretch by
    // points, not by pixels.
    ASSERT_EQ(source->pixelWidth(), 4);
    auto image = Image::render({20, 10}, 1, [&](Context& c) { c.drawImage(*source, Rect{0, 0, 20, 10}); });
    EXPECT_TRUE(colorNear(image->pixel(2, 5), red));
    EXPECT_TRUE(colorNear(image->pixel(17, 5), blue));
    // A fully red corner pixel shows that stretching does not blend the image edge with
    // transparency outside the source.
    EXPECT_TRUE(colorNear(image->pixel(0, 0), red)) << "edges do not fade";
}

TEST(Context, AlphaAppliesToShapesAndImages) {
    auto dot = Image::render({1, 1}, 1, [](Context& c) {
        c.setFillColor(red);
        c.fillRect({0, 0, 1, 1});
    });
    auto image = Image::render({4, 2}, 1, [&](Context& c) {
        // The context alpha scales both the filled shape and the drawn image, so each comes out at
        // half opacity.
        c.setAlpha(0.5);
        c.setFillColor(blue);
        c.fillRect({0, 0, 2, 2});
        c.drawImage(*dot, Rect{2, 0, 2, 2});
    });
    EXPECT_TRUE(colorNear(image->pixel(1, 1), blue.withAlpha(0.5)));
    EXPECT_TRUE(colorNear(image->pixel(3, 1), red.withAlpha(0.5)));
}

TEST(Context, ShadowFallsAtItsOffsetAndIsBlurred) {
    auto image = Image::render({60, 60}, 2, [](Context& c) {
        // An offset of (6,8) moves the square's shadow to x 16–46 and y 18–48. (30,44.5) lies
        // inside it, (46,30) lies on its blurred right edge, and (8,8) lies up-left of everything.
        c.setShadow({{6, 8}, 4, Color::black().withAlpha(0.5)});
        c.setFillColor(Color::white());
        c.fillRect({10, 10, 30, 30});
    });
    writeSnapshot(*image, "shadow");
    EXPECT_TRUE(colorNear(image->colorAt({20, 20}), Color::white())) << "the shape stays on top";
    EXPECT_TRUE(colorNear(image->colorAt({30, 44.5}), Color::black().withAlpha(0.5), 0.05))
        << "inside the shadow";
    EXPECT_TRUE(colorNear(image->colorAt({8, 8}), Color::clear())) << "nothing up-left of the shape";
    Color edge = image->colorAt({46, 30});
    EXPECT_GT(edge.alpha, 0.05);
    EXPECT_LT(edge.alpha, 0.45) << "the shadow's edge is soft";
}

TEST(Context, TransparencyLayerCompositesOnce) {
    auto image = Image::render({4, 4}, 1, [](Context& c) {
        c.setAlpha(0.5);
        // The two fills overlap inside one layer, and the layer is composited once at 0.5. Two
        // separate fills would give about 0.75 instead.
        c.beginTransparencyLayer();
        c.setFillColor(red);
        c.fillRect({0, 0, 4, 4});
        c.fillRect({0, 0, 4, 4});
        c.endTransparencyLayer();
    });
    EXPECT_TRUE(colorNear(image->pixel(1, 1), red.withAlpha(0.5))) << "overlaps inside do not add up";
}

TEST(Context, WrapsAnExistingCairoContext) {
    auto image = Image::createPixels(10, 10, 2);
    // The cairo context already has a scale of 2 and an offset of (1,1). The Context takes that
    // matrix as its base, so its own transform starts as identity.
    cairo_t* cr = cairo_create(image->surface());
    cairo_scale(cr, 2, 2);
    cairo_translate(cr, 1, 1);
    {
        Context c(cr, 2);
        EXPECT_TRUE(c.transform().isIdentity());
        c.setFillColor(red);
        c.fillRect({0, 0, 1, 1});
    }
    // The inner scope ends the Context before cairo_destroy releases cr. The unit rectangle landed
    // at point (1,1), which is pixels 2 and 3, so pixel 1 stays clear.
    cairo_destroy(cr);
    EXPECT_TRUE(colorNear(image->pixel(2, 2), red));
    EXPECT_TRUE(colorNear(image->pixel(1, 1), Color::clear()));
}

TEST(Context, GradientsRunFromTheirFirstStopToTheirLastAndPadBeyond) {
    const Gradient redToBlue{{{0, red}, {1, blue}}};
    const Color half = Color::rgba(0.5, 0, 0.5);
    struct Case {
        const char* name;
        std::function<void(Context&)> draw;
        Point start, middle, end, beyond;
    };
    // The linear gradient runs from x 10 to 30. The radial gradient grows from radius 0 to 10
    // around (20,5), so x 25 is its midpoint and x 30 its end. Both cases sample x 39, beyond the
    // last stop, to check that the gradient pads with blue.
    const Case cases[] = {
        {"linear",
         [&](Context& c) {
             c.drawLinearGradient(redToBlue, {10, 0}, {30, 0});
         },
         {10, 5},
         {20, 5},
         {30, 5},
         {39, 5}},
        {"radial",
         [&](Context& c) {
             c.drawRadialGradient(redToBlue, {20, 5}, 0, {20, 5}, 10);
         },
         {20, 5},
         {25, 5},
         {30, 5},
         {39, 5}},
    };
    for (const Case& k : cases) {
        // Repeating each case at alpha 0.5 checks that gradients respect the context alpha like
        // other drawing.
        for (double alpha : {1.0, 0.5}) {
            SCOPED_TRACE(std::string(k.name) + " at alpha " + std::to_string(alpha));
            auto image = Image::render({40, 10}, 2, [&](Context& c) {
                c.setAlpha(alpha);
                k.draw(c);
            });
            ASSERT_TRUE(image);
            EXPECT_TRUE(colorNear(image->colorAt(k.start), red.withAlpha(alpha), 0.05));
            EXPECT_TRUE(colorNear(image->colorAt(k.middle), half.withAlpha(alpha), 0.05));
            EXPECT_TRUE(colorNear(image->colorAt(k.end), blue.withAlpha(alpha), 0.05));
            EXPECT_TRUE(colorNear(image->colorAt(k.beyond), blue.withAlpha(alpha), 0.05));
        }
    }
}
