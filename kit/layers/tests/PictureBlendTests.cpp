/*
 * Checks PictureBlend::paintWithAlpha against Cairo. Random premultiplied images are painted at
 * many opacities through a device offset and a two-rectangle clip, once by Cairo and once by
 * paintWithAlpha, and the resulting bytes must match exactly. A second test sets up cases
 * paintWithAlpha is expected to decline and requires that it returns false without touching the
 * target.
 */
#include "kit/layers/PictureBlend.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace kit {
namespace {

constexpr int kWidth = 37; // not a multiple of the eight pixels of a step: the row ends are done one by one
constexpr int kHeight = 23;

// Premultiplied pixels of every alpha, channels at most their alpha.
cairo_surface_t* randomImage(std::mt19937& random, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each colour channel is drawn from 0 to alpha, so the pixel is a valid premultiplied
            // value; an alpha of 0 forces every channel to 0.
            const uint32_t alpha = random() % 256;
            uint32_t pixel = alpha << 24;
            for (int c = 0; c < 3; ++c)
                pixel |= (random() % (alpha + 1)) << (8 * c);
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixel;
        }
    // Tells Cairo the pixels were written directly rather than through its drawing calls.
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* copyOf(cairo_surface_t* image) {
    // The copy has the base's size and format and so the same stride, which lets one memcpy of
    // stride × height bytes copy every row.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_surface_flush(image);
    std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(image),
                static_cast<std::size_t>(cairo_image_surface_get_stride(image)) * kHeight);
    cairo_surface_mark_dirty(copy);
    return copy;
}

// The picture at (5, 3) over a target seen through a device offset, clipped to two rectangles.
cairo_t* clippedContext(cairo_surface_t* target) {
    // User (x, y) lands on pixel (x − 2, y − 1), so the picture at (5, 3) starts at pixel (3, 2)
    // and both clip rectangles stay on whole pixels.
    cairo_surface_set_device_offset(target, -2, -1);
    cairo_t* cr = cairo_create(target);
    cairo_rectangle(cr, 3, 2, 20, 8);
    cairo_rectangle(cr, 10, 12, 30, 11);
    cairo_clip(cr);
    return cr;
}

bool sameBytes(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                       static_cast<std::size_t>(cairo_image_surface_get_stride(a)) * kHeight) == 0;
}

// The placed pixels must equal Cairo's to the byte at every opacity: frames drawn either way are
// compared with each other.
TEST(PictureBlend, PlacesAPictureAsCairoDoesToTheByte) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no wide steps on this processor";
    // A fixed seed makes every run see the same pixels.
    std::mt19937 random(3);
    cairo_surface_t* picture = randomImage(random, 30, 20);
    cairo_surface_t* base = randomImage(random, kWidth, kHeight);
    // Every opacity Cairo paints through a mask (it paints the ones past 0.996 as opaque).
    for (int step = 4; step < 996; step += 3) {
        // Steps of 3 from 4 give opacities from 0.004 to 0.993.
        const double opacity = step / 1000.0;
        SCOPED_TRACE(opacity);
        cairo_surface_t* expected = copyOf(base);
        cairo_t* reference = clippedContext(expected);
        cairo_set_source_surface(reference, picture, 5, 3);
        cairo_pattern_set_filter(cairo_get_source(reference), CAIRO_FILTER_FAST);
        cairo_paint_with_alpha(reference, opacity);
        cairo_destroy(reference);

        cairo_surface_t* placed = copyOf(base);
        cairo_t* cr = clippedContext(placed);
        // It must report success for every opacity in this range.
        EXPECT_TRUE(PictureBlend::paintWithAlpha(cr, picture, 5, 3, opacity));
        cairo_destroy(cr);
        EXPECT_TRUE(sameBytes(placed, expected));
        cairo_surface_destroy(placed);
        cairo_surface_destroy(expected);
    }
    cairo_surface_destroy(base);
    cairo_surface_destroy(picture);
}

TEST(PictureBlend, LeavesWhatItCannotMatchToCairo) {
    std::mt19937 random(5);
    cairo_surface_t* picture = randomImage(random, 30, 20);
    cairo_surface_t* target = randomImage(random, kWidth, kHeight);
    cairo_surface_t* before = copyOf(target);
    struct Case {
        const char* name;
        double opacity;
        void (*setUp)(cairo_t*);
    };
    // Each case is outside what paintWithAlpha matches: a clip edge at x = 1.5 or along an arc, an
    // operator other than the default, a scale, and opacity 1 or 0.
    const Case cases[] = {
        {"a clip through parts of pixels", 0.5,
         [](cairo_t* cr) {
             cairo_rectangle(cr, 1.5, 1, 10, 10);
             cairo_clip(cr);
         }},
        {"a rounded clip", 0.5,
         [](cairo_t* cr) {
             // An end angle past 2π closes the circle.
             cairo_arc(cr, 10, 10, 6, 0, 6.3);
             cairo_clip(cr);
         }},
        {"another operator", 0.5, [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_ADD); }},
        {"a scaled matrix", 0.5, [](cairo_t* cr) { cairo_scale(cr, 2, 2); }},
        {"full opacity", 1.0, [](cairo_t*) {}},
        {"no opacity", 0.0, [](cairo_t*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context per case keeps one case's clip, operator or matrix from reaching the
        // next.
        cairo_t* cr = cairo_create(target);
        c.setUp(cr);
        EXPECT_FALSE(PictureBlend::paintWithAlpha(cr, picture, 0, 0, c.opacity));
        cairo_destroy(cr);
        // The target is compared with the untouched copy after each case, so any stray drawing
        // also fails every later case.
        EXPECT_TRUE(sameBytes(target, before));
    }
    cairo_surface_destroy(before);
    cairo_surface_destroy(target);
    cairo_surface_destroy(picture);
}

} // namespace
} // namespace kit
