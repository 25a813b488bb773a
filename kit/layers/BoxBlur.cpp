/*
 * Blurs A8 masks with three running-sum box passes along each axis, and erases shadow pixels that
 * lie under an opaque silhouette. Both work on the surface bytes directly, so each flushes Cairo
 * before reading and marks the surface dirty after writing.
 */
#include "kit/layers/BoxBlur.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {
namespace {

// Box widths of three passes that together approach a Gaussian of sigma.
void boxSizes(double sigma, int sizes[3]) {
    // The ideal width for three passes is sqrt(12σ²/3 + 1), made odd downwards; m counts the
    // passes at the lower width. For σ = 2: ideal ≈ 4.12, lower 3, upper 5, m = -24 / -16 = 1.5,
    // which rounds to 2, giving widths 3, 3, 5.
    double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    int upper = lower + 2;
    double m = (12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4);
    int count = static_cast<int>(std::lround(m));
    for (int i = 0; i < 3; ++i)
        sizes[i] = std::max(1, i < count ? lower : upper);
}

// One running-sum box pass of radius r over `count` samples spaced `stride` apart.
void boxPass(uint8_t* data, int count, int stride, int r, std::vector<int>& line) {
    if (r <= 0) return;
    // The samples are copied out first because the pass overwrites them in place.
    line.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        line[static_cast<size_t>(i)] = data[i * stride];
    int width = 2 * r + 1;
    int sum = 0;
    // Samples beyond either end count as zero while the divisor stays the full width, so edges
    // fade.
    for (int i = -r; i <= r; ++i)
        if (i >= 0 && i < count) sum += line[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        data[i * stride] = static_cast<uint8_t>((sum + width / 2) / width);
        int out = i - r, in = i + r + 1;
        if (out >= 0) sum -= line[static_cast<size_t>(out)];
        if (in < count) sum += line[static_cast<size_t>(in)];
    }
}

} // namespace

void blurAlphaSurface(cairo_surface_t* surface, double sigma) {
    if (!surface || sigma <= 0.3) return;
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int sizes[3];
    boxSizes(sigma, sizes);
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        // An odd width becomes a radius: 3 gives 1, 5 gives 2.
        int r = (sizes[pass] - 1) / 2;
        // Rows step one byte per pixel; columns step the surface stride, which may exceed the
        // width.
        for (int y = 0; y < height; ++y)
            boxPass(data + y * stride, width, 1, r, line);
        for (int x = 0; x < width; ++x)
            boxPass(data + x, height, stride, r, line);
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace kit

namespace kit {

void clearCoveredShadow(cairo_surface_t* shadow, const unsigned char* silhouette, int offsetX, int offsetY) {
    if (!shadow || !silhouette) return;
    cairo_surface_flush(shadow);
    uint8_t* data = cairo_image_surface_get_data(shadow);
    int width = cairo_image_surface_get_width(shadow);
    int height = cairo_image_surface_get_height(shadow);
    int stride = cairo_image_surface_get_stride(shadow);
    const int margin = 3;
    // Fully opaque after shrinking by the margin: a running minimum along rows, then columns.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t low = 255;
            // The scan stops at the first zero; pixels outside the row count as zero, so a
            // silhouette touching the edge never passes there.
            for (int d = -margin; d <= margin && low; ++d) {
                int xx = x + d;
                low = (xx < 0 || xx >= width) ? 0 : std::min(low, silhouette[y * width + xx]);
            }
            rows[static_cast<size_t>(y * width + x)] = low;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Shadow pixel (x, y) reads silhouette pixel (x + offsetX, y + offsetY); rows within
            // the margin of the top or bottom are skipped because the vertical window would leave
            // the mask.
            int sx = x + offsetX, sy = y + offsetY;
            if (sx < 0 || sx >= width || sy < margin || sy >= height - margin) continue;
            bool covered = true;
            // Together with the row minimum, this needs a fully opaque 7 × 7 square around the
            // pixel.
            for (int d = -margin; d <= margin && covered; ++d)
                covered = rows[static_cast<size_t>((sy + d) * width + sx)] == 255;
            if (covered) data[y * stride + x] = 0;
        }
    cairo_surface_mark_dirty(shadow);
}

} // namespace kit
