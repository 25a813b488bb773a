#include "kit/graphics/Context.h"
#include "kit/host/FrameTexture.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

ImagePtr filled(const Color& color, const Rect& area) {
    return Image::render({8, 4}, 1, [&](Context& c) {
        c.setFillColor(Color::black());
        c.fillRect({0, 0, 8, 4});
        c.setFillColor(color);
        c.fillRect(area);
    });
}

TEST(FrameTexture, TakesAWholeNewFrameThenOnlyItsDamage) {
    FrameTexture texture;
    texture.upload(*filled(Color::white(), {0, 0, 8, 4}), {});
    ASSERT_EQ(texture.width(), 8);
    ASSERT_EQ(texture.height(), 4);
    const std::uint32_t white = texture.pixel(0, 0);
    EXPECT_EQ(texture.pixel(7, 3), white);

    // The next frame is black but for a small white square; only its top-left corner is damaged, so
    // the rest of the texture keeps the first frame.
    texture.upload(*filled(Color::white(), {2, 1, 2, 2}), {Rect{0, 0, 1.5, 2}});
    EXPECT_NE(texture.pixel(0, 0), white);
    EXPECT_NE(texture.pixel(1, 1), white);
    EXPECT_EQ(texture.pixel(2, 0), white);
    EXPECT_EQ(texture.pixel(7, 3), white);
}

} // namespace
} // namespace kit
