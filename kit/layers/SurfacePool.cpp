#include "kit/layers/SurfacePool.h"

#include "kit/layers/FrameImage.h"

#include <algorithm>

namespace kit {
namespace {

// Nested translucent layers and a transition's pictures are in use at once; more is not kept.
constexpr std::size_t kMaxBuffers = 4;
// Buffers kept however long unused: a slide's first frame draws the pictures of the dimmed screen
// and its bar and the group of the fading screen at once.
constexpr std::size_t kWarmBuffers = 3;
// Five seconds of frames, as for shadows.
constexpr uint64_t kSurfaceFramesKeptUnused = 300;

} // namespace

ImagePtr SurfacePool::makeBuffer() const {
    // Touched now rather than in the middle of an animation.
    return FrameImage::make(width_, height_);
}

void SurfacePool::setFrameSize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Made when first asked for: filling them up front delayed the first frame.
    entries_.clear();
}

SurfacePool::Entry* SurfacePool::freeEntry() {
    auto it = std::find_if(entries_.begin(), entries_.end(), isFree);
    return it == entries_.end() ? nullptr : &*it;
}

ImagePtr SurfacePool::acquire(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (width > width_ || height > height_) return Image::createPixels(width, height);
    if (Entry* entry = freeEntry()) {
        entry->lastUsedFrame = frame_;
        return entry->image;
    }
    ImagePtr image = makeBuffer();
    // All held buffers in use: this one is not kept.
    if (image && entries_.size() < kMaxBuffers) entries_.push_back({image, frame_});
    return image;
}

void SurfacePool::dropUnused() {
    // The warm buffers are the first ones and stay.
    auto extra = entries_.begin() + static_cast<std::ptrdiff_t>(std::min(kWarmBuffers, entries_.size()));
    entries_.erase(std::remove_if(extra, entries_.end(),
                                  [&](const Entry& entry) {
                                      return isFree(entry) &&
                                             frame_ - entry.lastUsedFrame > kSurfaceFramesKeptUnused;
                                  }),
                   entries_.end());
}

} // namespace kit
