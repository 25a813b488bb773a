#include "kit/layers/SurfacePool.h"

#include <algorithm>

namespace kit {
namespace {

// Nested translucent layers and a transition's pictures are in use at once; more is not kept.
constexpr std::size_t kMaxBuffers = 4;
// Sizes are rounded up to this many pixels so that a region growing by a few pixels a frame (a
// slide's damage) keeps its buffer.
constexpr int kSizeStep = 128;
// A minute of frames: a screen opened after a while of play still finds its buffers warm.
constexpr uint64_t kFramesKeptUnused = 3600;

int roundedUp(int side) { return (side + kSizeStep - 1) / kSizeStep * kSizeStep; }

} // namespace

SurfacePool::Entry* SurfacePool::smallestFreeFitting(int width, int height) {
    Entry* best = nullptr;
    for (Entry& entry : entries_) {
        const Image& image = *entry.image;
        if (!isFree(entry) || image.pixelWidth() < width || image.pixelHeight() < height) continue;
        if (!best || static_cast<long>(image.pixelWidth()) * image.pixelHeight() <
                         static_cast<long>(best->image->pixelWidth()) * best->image->pixelHeight())
            best = &entry;
    }
    return best;
}

void SurfacePool::makeRoom() {
    if (entries_.size() < kMaxBuffers) return;
    auto oldestFree = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (isFree(*it) && (oldestFree == entries_.end() || it->lastUsedFrame < oldestFree->lastUsedFrame))
            oldestFree = it;
    if (oldestFree != entries_.end()) entries_.erase(oldestFree);
}

ImagePtr SurfacePool::acquire(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (Entry* entry = smallestFreeFitting(width, height)) {
        entry->lastUsedFrame = frame_;
        return entry->image;
    }
    ImagePtr image = Image::createPixels(roundedUp(width), roundedUp(height));
    if (!image) return nullptr;
    makeRoom();
    // All held buffers in use: this one is not kept.
    if (entries_.size() < kMaxBuffers) entries_.push_back({image, frame_});
    return image;
}

void SurfacePool::dropUnused() {
    std::erase_if(entries_,
                  [&](const Entry& entry) { return isFree(entry) && frame_ - entry.lastUsedFrame > kFramesKeptUnused; });
}

} // namespace kit
