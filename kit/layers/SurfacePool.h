#pragma once

#include "kit/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace kit {

/// Offscreen pixel buffers kept between frames and transitions. A frame-sized buffer that is freed
/// goes back to the system and costs a page fault per page when it is next drawn into (tens of ms on
/// a tablet frame); reused buffers are already in memory. A buffer is free while only the pool holds
/// it. Bounded in count, and a buffer unused for a while goes. Main thread only.
class SurfacePool {
public:
    /// Counts a new frame, for the ages of the buffers.
    void beginFrame() { ++frame_; }
    /// A free buffer of at least `width` × `height` pixels (scale 1), possibly larger and holding old
    /// pixels: the caller clears what it uses. Null for an empty or unreasonable size.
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
    Entry* smallestFreeFitting(int width, int height);
    void makeRoom();

    std::vector<Entry> entries_;
    uint64_t frame_ = 0;
};

} // namespace kit
