/*
 * Checks how FrameUpload::rects turns damage rectangles into whole-pixel rectangles clipped to a
 * 100 by 50 frame, or into one full-frame rectangle when the whole flag is set.
 */
#include "kit/host/FrameUpload.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(FrameUpload, SendsTheDamageInWholePixelsWithinTheFrame) {
    struct Case {
        std::vector<Rect> damage;
        bool whole;
        std::vector<PixelRect> expected;
    };
    // Outward rounding: {10.5, 2.25, 4, 3.5} spans x 10.5 to 14.5 and y 2.25 to 5.75, so it
    // becomes {10, 2, 5, 4}. {-4, 40, 20, 30} is clipped to {0, 40, 16, 10}.
    const Case cases[] = {
        {{}, false, {}},
        {{}, true, {{0, 0, 100, 50}}},
        {{Rect{10, 10, 5, 5}}, true, {{0, 0, 100, 50}}},
        {{Rect{10.5, 2.25, 4, 3.5}, Rect{20, 30, 1, 1}}, false, {{10, 2, 5, 4}, {20, 30, 1, 1}}},
        {{Rect{-4, 40, 20, 30}}, false, {{0, 40, 16, 10}}},
        {{Rect{120, 10, 5, 5}, Rect{10, 10, 0, 0}}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameUpload::rects(c.damage, 100, 50, c.whole), c.expected);
}

} // namespace
} // namespace kit
