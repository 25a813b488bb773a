/*
 * Copies the alpha byte of each pixel of an ARGB32 image into a zeroed A8 surface with `padding`
 * blank pixels around it. It then blurs that surface in place with three rounds of running-sum box
 * blurs, each round going along every row and then down every column. `blurPadding` gives a
 * 3-sigma margin so the spread of the blur stays inside the padding.
 */
#include "kit/graphics/AlphaBlur.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kit {
namespace {

// One running-sum box blur of radius r along a line of n values with the given stride.
void boxBlurLine(uint8_t* data, int n, int stride, int r, std::vector<uint8_t>& line) {
    // The line is copied out first because the loop overwrites `data` in place while the running
    // sum still needs the original values behind the window.
    line.resize(n);
    for (int i = 0; i < n; ++i) line[i] = data[i * stride];
    int width = 2 * r + 1;
    int sum = 0;
    // The first window is centred on index 0, and positions outside the line count as 0.
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[i] : 0;
    for (int i = 0; i < n; ++i) {
        // Adding half the width rounds the average to the nearest value instead of cutting it.
        data[i * stride] = static_cast<uint8_t>((sum + width / 2) / width);
        int out = i - r;
        int in = i + r + 1;
        if (out >= 0) sum -= line[out];
        if (in < n) sum += line[in];
    }
}

} // namespace

// sigma 2 gives ceil(6) = 6 pixels; zero or negative sigma needs none.
int blurPadding(double sigma) { return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0; }

cairo_surface_t* blurredAlphaMask(cairo_surface_t* source, double sigma, int padding) {
    cairo_surface_flush(source);
    int w = cairo_image_surface_get_width(source);
    int h = cairo_image_surface_get_height(source);
    int mw = w + 2 * padding;
    int mh = h + 2 * padding;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
    // On failure the error surface itself is returned, and the caller still owns it.
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) return mask;
    cairo_surface_flush(mask);
    uint8_t* out = cairo_image_surface_get_data(mask);
    int outStride = cairo_image_surface_get_stride(mask);
    const uint8_t* in = cairo_image_surface_get_data(source);
    int inStride = cairo_image_surface_get_stride(source);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t argb;
            std::memcpy(&argb, in + y * inStride + 4 * x, 4);
            // Reading the pixel as a native uint32 and shifting by 24 takes the alpha byte
            // whatever the byte order.
            out[(y + padding) * outStride + x + padding] = static_cast<uint8_t>(argb >> 24);
        }
    }
    if (sigma > 0) {
        // Three box passes approximate a Gaussian: each has variance (width² − 1) / 12.
        int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
        std::vector<uint8_t> line;
        for (int pass = 0; pass < 3; ++pass) {
            // Rows use stride 1 and columns use the row stride, so both passes share one helper.
            for (int y = 0; y < mh; ++y) boxBlurLine(out + y * outStride, mw, 1, r, line);
            for (int x = 0; x < mw; ++x) boxBlurLine(out + x, mh, outStride, r, line);
        }
    }
    // Cairo must be told after its pixel data was written directly.
    cairo_surface_mark_dirty(mask);
    return mask;
}

} // namespace kit
