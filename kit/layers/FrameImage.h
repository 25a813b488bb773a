#pragma once

#include "kit/graphics/Image.h"

namespace kit {

/// Images of a frame's size (the frame and the offscreen buffers drawn each frame), in memory that
/// the kernel may back with huge pages: a few page faults in place of thousands when first touched,
/// and fewer address-translation misses on every pass over all of its pixels. Main thread only.
class FrameImage {
public:
    /// A transparent image of `width` × `height` pixels at `scale`, every page touched now; null for
    /// an empty or unreasonable size.
    static ImagePtr make(int width, int height, double scale = 1);
};

} // namespace kit
