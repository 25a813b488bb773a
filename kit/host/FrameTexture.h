#pragma once

#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

/// A window texture in memory: what a window host without a display receives of each frame, by the
/// same rectangles the window program uploads (`FrameUpload`).
class FrameTexture {
public:
    /// Copies the frame's damaged pixels in; the whole frame when the texture is new or of another size.
    void upload(const Image& frame, const std::vector<Rect>& damage);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    // Not zero-filled: a new texture gets the whole frame at once.
    std::unique_ptr<std::uint32_t[]> pixels_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace kit
