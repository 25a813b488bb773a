#pragma once

#include "kit/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

/// Offscreen pixel buffers of the frame's size, kept between frames and transitions. A fresh buffer
/// costs its pages the first time it is touched (tens of ms for a tablet frame, far more while the
/// kernel gathers huge pages on a busy machine), so the first few are made on a worker thread as
/// soon as the frame's size is known, never in the middle of an animation's frame unless asked for
/// before they are ready. A buffer is free while only the pool holds it. Bounded in count; buffers
/// beyond the first few go when unused for a while. Main thread only.
class SurfacePool {
public:
    SurfacePool();
    ~SurfacePool();
    SurfacePool(const SurfacePool&) = delete;
    SurfacePool& operator=(const SurfacePool&) = delete;

    /// Buffers take this size (frame pixels) from now on; those of the old size go, and the warm
    /// ones of the new size start being made off the main thread.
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

    // Buffers made on a worker, handed over at the next request.
    struct Warming {
        std::mutex mutex;
        std::vector<ImagePtr> made;
    };

    static bool isFree(const Entry& entry) { return entry.image.use_count() == 1; }
    Entry* freeEntry();
    ImagePtr makeBuffer() const;
    void warmInBackground();
    void takeWarmed();

    std::vector<Entry> entries_;
    std::shared_ptr<Warming> warming_;
    int width_ = 0;
    int height_ = 0;
    uint64_t frame_ = 0;
};

} // namespace kit
