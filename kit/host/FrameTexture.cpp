#include "kit/host/FrameTexture.h"

#include "kit/host/FrameUpload.h"

#include <cairo.h>
#include <cstring>

namespace kit {

void FrameTexture::upload(const Image& frame, const std::vector<Rect>& damage) {
    cairo_surface_flush(frame.surface());
    const unsigned char* source = cairo_image_surface_get_data(frame.surface());
    if (source == nullptr) return;
    const bool fresh = frame.pixelWidth() != width_ || frame.pixelHeight() != height_;
    if (fresh) {
        width_ = frame.pixelWidth();
        height_ = frame.pixelHeight();
        pixels_ = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width_) * height_);
    }
    const int stride = cairo_image_surface_get_stride(frame.surface());
    for (const PixelRect& r : FrameUpload::rects(damage, width_, height_, fresh)) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::memcpy(&pixels_[static_cast<std::size_t>(y) * width_ + r.x],
                        source + static_cast<std::ptrdiff_t>(y) * stride + r.x * 4,
                        static_cast<std::size_t>(r.width) * 4);
        }
    }
}

} // namespace kit
