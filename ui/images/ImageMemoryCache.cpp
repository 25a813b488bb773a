/*
 * Keeps images in a hash map by key, alongside a list of keys ordered by last use. Each entry
 * holds its own list position, so a hit moves it to the front in constant time. A running byte
 * total, counted at four bytes per pixel, triggers eviction from the back of the list after every
 * insert.
 */
#include "ui/images/ImageMemoryCache.h"

namespace velmora {
namespace {

// Example: a 100 × 50 pixel image counts as 20000 bytes.
size_t bytesOf(const kit::Image& image) { return static_cast<size_t>(image.pixelWidth()) * image.pixelHeight() * 4; }

} // namespace

kit::ImagePtr ImageMemoryCache::objectForKey(const std::string& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    recency_.splice(recency_.begin(), recency_, found->second.age);
    return found->second.image;
}

void ImageMemoryCache::setObjectForKey(const kit::ImagePtr& image, const std::string& key) {
    if (!image) return;
    auto found = entries_.find(key);
    if (found != entries_.end()) {
        bytes_ -= found->second.bytes;
        recency_.erase(found->second.age);
        entries_.erase(found);
    }
    recency_.push_front(key);
    size_t bytes = bytesOf(*image);
    entries_[key] = Entry{image, bytes, recency_.begin()};
    bytes_ += bytes;
    evictBeyondBudget();
}

void ImageMemoryCache::removeAllObjects() {
    entries_.clear();
    recency_.clear();
    bytes_ = 0;
}

void ImageMemoryCache::evictBeyondBudget() {
    // The newest entry always stays, even when it alone is over the budget.
    while (bytes_ > budget_ && recency_.size() > 1) {
        auto oldest = entries_.find(recency_.back());
        bytes_ -= oldest->second.bytes;
        entries_.erase(oldest);
        recency_.pop_back();
    }
}

} // namespace velmora
