#pragma once

#include "kit/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace kit {

/// Offscreen pixel buffers of the frame's size, kept between frames and transitions. A fresh buffer
/// costs a page fault per page the first time it is drawn into (tens of ms for a tablet frame); the
/// pool's buffers are touched once, when first asked for, and stay in memory. A buffer is free while
/// only the pool holds it. Bounded in count; buffers beyond the first few go when unused for a while.
/// Main thread only.
class SurfacePool {
public:
    /// Buffers take this size (frame pixels) from now on; those of the old size go.
    void setFrameSize(int width, int height);
    /// Counts a new frame, for the ages of the buffers.
    void beginFrame() { ++frame_; }
    /// A free buffer of at least `width` × `height` pixels (scale 1), possibly larger and holding old
    /// pixels: the caller clears what it uses. Larger than the frame: a buffer of its own, not kept.
    /// Null for an empty or unreasonable size.
    ImagePtr acquire(int width, int height);
    /// Forgets the buffers no one used for a while.
    void dropUnused();
    /// Buffers held, in use or free.
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        ImagePtr image;
        uint64_t lastUsedFrame = 0;
    };

    static bool isFree(const Entry& entry) { return entry.image.use_count() == 1; }
    Entry* freeEntry();
    ImagePtr makeBuffer() const;

    std::vector<Entry> entries_;
    int width_ = 0;
    int height_ = 0;
    uint64_t frame_ = 0;
};

} // namespace kit
