#include "kit/layers/SurfacePool.h"

#include "kit/foundation/DispatchQueue.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(SurfacePoolTest, HandsOutFrameSizedBuffersOnceWhileHeld) {
    SurfacePool pool;
    pool.setFrameSize(64, 32);
    // The warm buffers are made on a worker, not in a frame, and handed over at the first request.
    DispatchQueue::waitUntilAllIdle();
    EXPECT_EQ(pool.size(), 0u);

    ImagePtr a = pool.acquire(10, 10);
    EXPECT_EQ(pool.size(), 3u);
    ImagePtr b = pool.acquire(64, 32);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->pixelWidth(), 64);
    EXPECT_EQ(a->pixelHeight(), 32);

    // Given back by letting go: the next request reuses a held buffer instead of making one.
    cairo_surface_t* surface = a->surface();
    a.reset();
    ImagePtr again = pool.acquire(5, 5);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->surface(), surface);

    // Larger than the frame: a buffer of its own, not kept; nothing for an empty size.
    ImagePtr large = pool.acquire(65, 10);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->pixelWidth(), 65);
    EXPECT_EQ(pool.acquire(0, 5), nullptr);

    // Buffers beyond the first three, unused for a while, go; a new frame size replaces them all.
    std::vector<ImagePtr> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(pool.acquire(8, 8));
    EXPECT_LE(pool.size(), 4u);
    held.clear();
    again.reset();
    b.reset();
    for (int f = 0; f < 400; ++f)
        pool.beginFrame();
    pool.dropUnused();
    EXPECT_EQ(pool.size(), 3u);
    pool.setFrameSize(32, 32);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.acquire(1, 1)->pixelWidth(), 32);
}

} // namespace
} // namespace kit
