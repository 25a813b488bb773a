/*
 * Tests for Image: reading the scale from a file name, sizing in points against pixels, a PNG
 * round trip through memory and through a file, refusing damaged data, independent copies, and
 * picking a named bundle image by scale and device variant.
 */
#include <fstream>
#include <gtest/gtest.h>

#include "Probe.h"
#include "kit/graphics/Context.h"

using namespace kit;

TEST(Image, ScaleFromFileName) {
    struct Case {
        const char* name;
        double scale;
    };
    // "@Nx" counts only when it comes right before ".png" or a '~', in either order with the
    // device suffix. "mail@home" and "@2x-old" fall back to scale 1.
    const Case cases[] = {
        {"icon.png", 1},           {"icon@2x.png", 2},          {"icon@3x.png", 3},
        {"icon@3x~iphone.png", 3}, {"play-icon_#34A853~iphone@2x.png", 2},
        {"mail@home.png", 1},      {"icon@2x-old.png", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Image::scaleFromFileName(c.name), c.scale) << c.name;
}

TEST(Image, SizeInPointsIsPixelsOverScale) {
    // 10.2 points at scale 2 is 20.4 pixels, rounded up to 21, and 21/2 gives a width of 10.5
    // points. Zero sizes are accepted, while a negative size, a zero scale or an enormous size
    // give no image.
    auto image = Image::create({10.2, 5}, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 21);
    EXPECT_EQ(image->pixelHeight(), 10);
    EXPECT_DOUBLE_EQ(image->size().width, 10.5);
    EXPECT_TRUE(Image::create({0, 5}, 2)) << "zero sizes are allowed";
    EXPECT_FALSE(Image::create({-1, 5}, 2));
    EXPECT_FALSE(Image::create({5, 5}, 0));
    EXPECT_FALSE(Image::create({1e9, 5}, 1));
}

TEST(Image, PngRoundTripKeepsPixelsAndReadsScaleFromName) {
    auto image = Image::render({3, 2}, 2, [](Context& c) {
        c.setFillColor(Color::rgba(1, 0, 0, 0.5));
        c.fillRect({0, 0, 1, 2});
    });
    auto data = image->pngData();
    ASSERT_FALSE(data.empty());
    // The scale is passed explicitly here. Pixel (5,3) lies outside the filled column, which is 1
    // point, or 2 pixels, wide.
    auto back = Image::fromPNGData(data, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), image->size());
    EXPECT_TRUE(colorNear(back->pixel(0, 0), Color::rgba(1, 0, 0, 0.5)));
    EXPECT_TRUE(colorNear(back->pixel(5, 3), Color::clear()));

    // The output directory comes from an environment variable when it is set and is /tmp
    // otherwise.
    auto dir = std::filesystem::path(std::getenv("VELMORA_HOME") ? std::getenv("VELMORA_HOME") : "/tmp");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(image->writePNG(dir / "probe@2x.png"));
    // readPNG takes the scale from the "@2x" in the file name, so the size reads back as 3×2
    // points.
    auto file = Image::readPNG(dir / "probe@2x.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 2);
    EXPECT_EQ(file->size(), (Size{3, 2}));
}

TEST(Image, DamagedDataGivesNoImage) {
    EXPECT_FALSE(Image::fromPNGData({}));
    // The first bytes of a PNG signature alone are not enough to decode.
    EXPECT_FALSE(Image::fromPNGData({0x89, 'P', 'N', 'G', 1, 2, 3}));
    auto good = Image::render({2, 2}, 1, [](Context& c) { c.fillRect({0, 0, 2, 2}); })->pngData();
    good.resize(good.size() / 2);
    EXPECT_FALSE(Image::fromPNGData(good)) << "truncated file";
    EXPECT_FALSE(Image::readPNG("/nonexistent/file.png"));
}

TEST(Image, CopyHasItsOwnPixels) {
    auto image = Image::createPixels(2, 2);
    // The copy is taken before drawing. It stays transparent while the original is filled, which
    // shows the two do not share pixels.
    auto copy = image->copy();
    {
        Context c(*image);
        c.fillRect({0, 0, 2, 2});
    }
    EXPECT_FALSE(image->isFullyTransparent());
    EXPECT_TRUE(copy->isFullyTransparent());
}

TEST(Image, NamedBundleImagesPickTheBestScaleAndDeviceVariant) {
    struct Case {
        const char* name;
        double scale;
        const char* modifier;
        double expectedScale;
        Size expectedSize;
    };
    // A device variant can have its own size, as the ~ipad play-icon does at 36 points. A missing
    // variant falls back to the plain file, and a scale above the largest file gives the largest
    // file, here 3.
    const Case cases[] = {
        {"play-icon", 1, "", 1, {24, 24}},
        {"play-icon", 2, "", 2, {24, 24}},
        {"play-icon", 3, "~ipad", 3, {36, 36}},
        {"play-icon", 2, "~iphone", 2, {24, 24}}, // no such variant: the plain file
        {"crown", 2, "~ipad", 2, {44, 34}},
        {"play-icon", 4, "", 3, {24, 24}},        // beyond the largest file
    };
    for (const Case& c : cases) {
        auto image = Image::named(c.name, c.scale, c.modifier);
        ASSERT_TRUE(image) << c.name << c.modifier;
        EXPECT_EQ(image->scale(), c.expectedScale) << c.name << c.modifier;
        EXPECT_EQ(image->size(), c.expectedSize) << c.name << c.modifier;
    }
    EXPECT_FALSE(Image::named("no-such-image", 2));
    // A name that contains path parts is refused, and so is an empty name.
    EXPECT_FALSE(Image::named("../themes/1-green-orange-light", 2));
    EXPECT_FALSE(Image::named("", 2));
}
