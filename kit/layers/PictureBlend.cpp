/*
 * Paints an ARGB32 picture at a whole-pixel position with one constant opacity onto a Cairo
 * context's current target, doing the premultiplied OVER blend itself with AVX2 and rounding as
 * the comments say Pixman does. paintWithAlpha first checks that the opacity, operator, matrix,
 * both surfaces, device offset and clip allow direct pixel work. If any check fails it returns
 * false, so the caller must draw the picture another way. Otherwise it cuts each clip rectangle to
 * the picture and the target and hands every row to overRow. overRow blends eight pixels per step
 * and finishes the row's tail with overPixel.
 */
#include "kit/layers/PictureBlend.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <immintrin.h>

namespace kit::PictureBlend {
namespace {

// Cairo paints opacities outside these bounds without a mask, or not at all.
constexpr double kMostClearAlpha = double(0x00ff) / 0xffff;
// 0x00ff / 0xffff is about 0.0039 and 0xff00 / 0xffff about 0.9961; only opacities in [first,
// second) are blended here.
constexpr double kLeastOpaqueAlpha = double(0xff00) / 0xffff;

// The mask's byte as Cairo hands a solid opacity to Pixman: sixteen bits, rounded, then the top eight.
unsigned maskByte(double opacity) {
    // Example: 0.5 gives 32768, whose top byte is 128; 0.25 gives 16384, top byte 64.
    return static_cast<unsigned>(static_cast<uint16_t>(opacity * 65535.0 + 0.5)) >> 8;
}

// x × a / 255 rounded as Pixman rounds: t = x × a + 128; (t + t / 256) / 256.
inline uint32_t multiply(uint32_t x, uint32_t a) {
    // Example: x = 255, a = 128 gives t = 32768 and (32768 + 128) >> 8 = 128; x = 200, a = 255
    // gives exactly 200.
    const uint32_t t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// One pixel of `src` × mask over `dst`, premultiplied, each channel saturating as Pixman's does.
inline uint32_t overPixel(uint32_t dst, uint32_t src, uint32_t mask) {
    // Channel 3 is the top byte, the alpha of a Cairo ARGB32 pixel held as a native 32-bit value.
    uint32_t s[4];
    for (int c = 0; c < 4; ++c)
        s[c] = multiply(src >> (8 * c) & 0xFF, mask);
    // Every destination channel keeps 255 minus the masked source alpha.
    const uint32_t keep = 255 - s[3];
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= std::min<uint32_t>(255, s[c] + multiply(dst >> (8 * c) & 0xFF, keep)) << (8 * c);
    return out;
}

// Eight pixels at a time: channels widened to 16 bits, the same rounding as `multiply`.
__attribute__((target("avx2"))) void overRow(uint32_t* dst, const uint32_t* src, int count, uint32_t mask) {
    const __m256i m = _mm256_set1_epi16(static_cast<short>(mask));
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i by257 = _mm256_set1_epi16(0x101);
    const __m256i full = _mm256_set1_epi16(0xFF);
    const __m256i zero = _mm256_setzero_si256();
    // Each 16-bit channel of a pixel takes that pixel's alpha (its fourth channel).
    const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6,
                                            7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    // mullo gives x × a, the add puts in 128, and mulhi by 257 takes (t × 257) >> 16, which equals
    // (t + (t >> 8)) >> 8; x × a + 128 is at most 65153, so the saturating add never clips.
    auto times = [&](__m256i x, __m256i a) __attribute__((target("avx2"))) {
        return _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(x, a), half), by257);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Unpacking works inside each 128-bit half: the low unpack widens pixels 0, 1, 4, 5 and
        // the high unpack pixels 2, 3, 6, 7, and the pack below puts them back in the same order.
        const __m256i sLow = times(_mm256_unpacklo_epi8(s, zero), m);
        const __m256i sHigh = times(_mm256_unpackhi_epi8(s, zero), m);
        // XOR with 0xFF equals 255 minus the alpha, since each widened alpha is at most 255.
        const __m256i keepLow = _mm256_xor_si256(_mm256_shuffle_epi8(sLow, alphas), full);
        const __m256i keepHigh = _mm256_xor_si256(_mm256_shuffle_epi8(sHigh, alphas), full);
        const __m256i dLow = times(_mm256_unpacklo_epi8(d, zero), keepLow);
        const __m256i dHigh = times(_mm256_unpackhi_epi8(d, zero), keepHigh);
        const __m256i out =
            _mm256_adds_epu8(_mm256_packus_epi16(sLow, sHigh), _mm256_packus_epi16(dLow, dHigh));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // Leftover pixels, count mod 8, take the scalar path: a 13-pixel row does one wide step and
    // five single pixels.
    for (; i < count; ++i)
        dst[i] = overPixel(dst[i], src[i], mask);
}

bool hasWideSteps() {
    // The CPU is asked once and the answer kept in a static.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

bool isWhole(double v) {
    return v == std::floor(v);
}

// With an identity user matrix, user coordinates are the target's pixels shifted only by its
// device offset.
bool isIdentity(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0;
}

bool isArgbImage(cairo_surface_t* surface) {
    return cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

} // namespace

bool paintWithAlpha(cairo_t* cr, cairo_surface_t* picture, int x, int y, double opacity) {
    // NaN fails the range test as well, since its comparisons are false.
    if (!hasWideSteps() || !(opacity >= kMostClearAlpha && opacity < kLeastOpaqueAlpha)) return false;
    // The group target is the surface being drawn to, a pushed group's if one is open.
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || !isIdentity(cr) || !isArgbImage(target) ||
        !isArgbImage(picture))
        return false;
    double offsetX, offsetY;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // A fractional device offset would put picture pixels between target pixels, so only whole
    // offsets pass.
    if (!isWhole(offsetX) || !isWhole(offsetY)) return false;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    // Cairo reports a status other than success when the clip is not a list of rectangles.
    // Fractional edges would need partial coverage, so either case returns false.
    bool pixelClip = clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; pixelClip && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        pixelClip = isWhole(r.x) && isWhole(r.y) && isWhole(r.width) && isWhole(r.height);
    }
    if (!pixelClip) {
        cairo_rectangle_list_destroy(clip);
        return false;
    }
    // Pending drawing is flushed before the raw pixels are read, and the target is marked dirty
    // afterwards so Cairo knows they changed.
    cairo_surface_flush(target);
    cairo_surface_flush(picture);
    auto* targetData = cairo_image_surface_get_data(target);
    const auto* pictureData = cairo_image_surface_get_data(picture);
    const int targetStride = cairo_image_surface_get_stride(target);
    const int pictureStride = cairo_image_surface_get_stride(picture);
    const int ox = static_cast<int>(offsetX), oy = static_cast<int>(offsetY);
    const uint32_t mask = maskByte(opacity);
    // The clip's rectangles do not overlap (they come from a region): each pixel is placed once.
    for (int i = 0; targetData && pictureData && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        // Each clip rectangle is cut to the picture's area at (x, y) and to the target's pixels in
        // user coordinates. For example, clip 0...100, x = 10, picture width 50, target width 80
        // and ox = 0 give columns 10...60. An empty cut gives a count of zero or less, and nothing
        // is drawn.
        const int left = std::max({static_cast<int>(r.x), x, -ox});
        const int top = std::max({static_cast<int>(r.y), y, -oy});
        const int right =
            std::min({static_cast<int>(r.x + r.width), x + cairo_image_surface_get_width(picture),
                      cairo_image_surface_get_width(target) - ox});
        const int bottom =
            std::min({static_cast<int>(r.y + r.height), y + cairo_image_surface_get_height(picture),
                      cairo_image_surface_get_height(target) - oy});
        for (int row = top; row < bottom; ++row) {
            // User-space rows and columns become target pixels by adding the device offset, and
            // picture pixels by subtracting the picture's position.
            auto* to = reinterpret_cast<uint32_t*>(targetData + (row + oy) * targetStride) + left + ox;
            const auto* from =
                reinterpret_cast<const uint32_t*>(pictureData + (row - y) * pictureStride) + (left - x);
            overRow(to, from, right - left, mask);
        }
    }
    cairo_rectangle_list_destroy(clip);
    cairo_surface_mark_dirty(target);
    // When either surface has no pixel data, nothing is drawn and false is returned.
    return targetData && pictureData;
}

} // namespace kit::PictureBlend
