/*
 * Keeps a frame-sized copy of the compositor's output in its own image, filled by the pixel
 * rectangles FrameUpload picks from the damage, so callers can read back what a display host's
 * texture would hold after each present.
 */
#include "kit/host/FrameTexture.h"

#include "kit/host/FrameUpload.h"
#include "kit/layers/FrameImage.h"

#include <cairo.h>
#include <cstring>

namespace kit {

void FrameTexture::upload(const Image& frame, const std::vector<Rect>& damage) {
    cairo_surface_flush(frame.surface());
    const unsigned char* source = cairo_image_surface_get_data(frame.surface());
    // A surface without readable data leaves the texture as it was.
    if (source == nullptr) return;
    const bool fresh = frame.pixelWidth() != width_ || frame.pixelHeight() != height_;
    if (fresh) {
        width_ = frame.pixelWidth();
        height_ = frame.pixelHeight();
        pixels_ = FrameImage::make(width_, height_);
        if (!pixels_) {
            // Zeroed so that the next upload counts as fresh and tries to allocate again.
            width_ = height_ = 0;
            return;
        }
    }
    const int stride = cairo_image_surface_get_stride(frame.surface());
    for (const PixelRect& r : FrameUpload::rects(damage, width_, height_, fresh)) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            // Four bytes per pixel; the source and the texture may have different strides, so each
            // side computes its own row start.
            std::memcpy(row(y) + r.x, source + static_cast<std::ptrdiff_t>(y) * stride + r.x * 4,
                        static_cast<std::size_t>(r.width) * 4);
        }
    }
}

std::uint32_t FrameTexture::pixel(int x, int y) const {
    return row(y)[x];
}

std::uint32_t* FrameTexture::row(int y) const {
    unsigned char* data = cairo_image_surface_get_data(pixels_->surface());
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) *
                                                       cairo_image_surface_get_stride(pixels_->surface()));
}

} // namespace kit
