#include "kit/layers/FrameImage.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace kit {
namespace {

// Small and frame-sized images (the latter in memory of their own) are transparent, drawable and of
// the asked size and scale; sizes no image can have give none.
TEST(FrameImageTest, MakesTransparentImagesOfTheFrameSize) {
    struct Case {
        int width, height;
        double scale;
    };
    for (const Case& c : {Case{3, 2, 1}, Case{1536, 2048, 2}, Case{1537, 1, 3}}) {
        SCOPED_TRACE(c.width);
        ImagePtr image = FrameImage::make(c.width, c.height, c.scale);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_TRUE(image->isFullyTransparent());
        cairo_t* cr = cairo_create(image->surface());
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        EXPECT_EQ(image->pixel(c.width - 1, c.height - 1), Color::rgba(1, 0, 0));
    }
    for (const Case& c : {Case{0, 5, 1}, Case{5, -1, 1}, Case{40000, 40000, 1}, Case{2048, 2048, 0}}) {
        EXPECT_EQ(FrameImage::make(c.width, c.height, c.scale), nullptr) << c.width << "x" << c.height;
    }
}

} // namespace
} // namespace kit
