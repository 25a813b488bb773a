/*
 * Hashes each image's alpha once and keeps the result while the image lives; the weak pointer
 * beside each address tells a live image from a new one made at a freed one's address.
 */
#include "kit/layers/ImageOutlines.h"

#include "kit/layers/Fingerprint.h"

#include <cairo.h>
#include <cstddef>
#include <iterator>

namespace kit {

uint64_t ImageOutlines::outlineOf(const ImagePtr& image) {
    if (!image) return 0;
    auto& entry = outlines_[image.get()];
    if (entry.first.lock() == image) return entry.second;
    Fingerprint outline;
    outline.add(static_cast<uint64_t>(image->pixelWidth())).add(static_cast<uint64_t>(image->pixelHeight()));
    cairo_surface_t* surface = image->surface();
    // Flushed so that pending drawing is in the bytes read; rows are stepped by stride, and a
    // surface with no data hashes only its size.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; data && y < image->pixelHeight(); ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image->pixelWidth(); ++x) {
            // Cairo ARGB32 keeps alpha in the top byte of each pixel, so colour never changes the
            // digest.
            auto alpha = static_cast<unsigned char>(row[x] >> 24);
            outline.add(&alpha, 1);
        }
    }
    entry = {image, outline.value()};
    return entry.second;
}

void ImageOutlines::dropReleased() {
    for (auto it = outlines_.begin(); it != outlines_.end();)
        it = it->second.first.expired() ? outlines_.erase(it) : std::next(it);
}

} // namespace kit
