#pragma once

#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"

#include <cstdint>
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
    std::uint32_t pixel(int x, int y) const;

private:
    std::uint32_t* row(int y) const;

    // Frame-sized memory taken in one go: a new texture gets the whole frame at once.
    ImagePtr pixels_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace kit
