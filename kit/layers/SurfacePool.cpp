#include "kit/layers/SurfacePool.h"

#include "kit/foundation/DispatchQueue.h"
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

SurfacePool::SurfacePool() : warming_(std::make_shared<Warming>()) {}

// A worker still making buffers hands them to a warming no one reads: they go with it.
SurfacePool::~SurfacePool() = default;

ImagePtr SurfacePool::makeBuffer() const {
    return FrameImage::make(width_, height_);
}

void SurfacePool::setFrameSize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    entries_.clear();
    warmInBackground();
}

// Off the main thread: made here, on the main thread, they delayed the first frame; made when first
// asked for, they cost the first frame of the first slide tens of milliseconds.
void SurfacePool::warmInBackground() {
    warming_ = std::make_shared<Warming>();
    if (width_ <= 0 || height_ <= 0) return;
    DispatchQueue::global().async([warming = warming_, width = width_, height = height_] {
        for (std::size_t i = 0; i < kWarmBuffers; ++i) {
            ImagePtr image = FrameImage::make(width, height);
            if (!image) return;
            std::lock_guard lock(warming->mutex);
            warming->made.push_back(std::move(image));
        }
    });
}

void SurfacePool::takeWarmed() {
    std::vector<ImagePtr> made;
    {
        std::lock_guard lock(warming_->mutex);
        made.swap(warming_->made);
    }
    for (auto& image : made)
        if (entries_.size() < kMaxBuffers) entries_.push_back({std::move(image), frame_});
}

SurfacePool::Entry* SurfacePool::freeEntry() {
    auto it = std::find_if(entries_.begin(), entries_.end(), isFree);
    return it == entries_.end() ? nullptr : &*it;
}

ImagePtr SurfacePool::acquire(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (width > width_ || height > height_) return Image::createPixels(width, height);
    takeWarmed();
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
