#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "kit/graphics/Image.h"

namespace velmora {

/// Images of this run by key, dropping the least recently used ones beyond a budget of pixel bytes.
/// Main thread only.
class ImageMemoryCache {
public:
    explicit ImageMemoryCache(size_t byteBudget = 96u << 20) : budget_(byteBudget) {}

    kit::ImagePtr objectForKey(const std::string& key);
    void setObjectForKey(const kit::ImagePtr& image, const std::string& key);
    void removeAllObjects();
    size_t count() const { return entries_.size(); }

private:
    struct Entry {
        kit::ImagePtr image;
        size_t bytes;
        std::list<std::string>::iterator age;
    };
    void evictBeyondBudget();

    size_t budget_;
    size_t bytes_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> recency_; // most recent first
};

} // namespace velmora
