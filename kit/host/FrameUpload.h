#pragma once

#include "kit/graphics/Rect.h"

#include <vector>

namespace kit {

/// The whole pixels of a frame image that go to the window's texture.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

/// Which parts of a frame the window receives: only what the compositor redrew, unless the texture
/// holds nothing of the frame yet (new, or the window was exposed), when the whole frame goes.
class FrameUpload {
public:
    /// The damage rounded out to whole pixels and kept within the width x height frame; the whole
    /// frame when `whole` is set.
    static std::vector<PixelRect> rects(const std::vector<Rect>& damage, int width, int height, bool whole);
};

} // namespace kit
