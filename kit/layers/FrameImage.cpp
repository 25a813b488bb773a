#include "kit/layers/FrameImage.h"

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace kit {
namespace {

// The size of a huge page on x86-64 and arm64: pixels aligned to it can be mapped by it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Images smaller than this gain nothing from huge pages.
constexpr std::size_t kSmallestHugeImage = kHugePage;
// Sides beyond this are refused, as for any image.
constexpr int kLargestSide = 32768;

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // Linux 5.14; older kernels refuse it
#endif

const cairo_user_data_key_t kPixelsKey{};

void freePixels(void* pixels) {
    std::free(pixels);
}

std::size_t roundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

} // namespace

ImagePtr FrameImage::make(int width, int height, double scale) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes < kSmallestHugeImage) return Image::createPixels(width, height, scale);
    const std::size_t reserved = roundUp(bytes, kHugePage);
    void* pixels = std::aligned_alloc(kHugePage, reserved);
    if (!pixels) return nullptr;
    // Hints only: where the kernel declines, the pixels are ordinary pages, faulted in by the fill.
    madvise(pixels, reserved, MADV_HUGEPAGE);
    // All pages in one call: a fault per page costs far more, most of all in a virtual machine.
    madvise(pixels, reserved, kPopulateWrite);
    std::memset(pixels, 0, bytes);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kPixelsKey, pixels, freePixels) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::free(pixels);
        return nullptr;
    }
    return Image::adopt(surface, scale);
}

} // namespace kit
