/*
 * Caches each layer's drawn content by id, under a fingerprint of what the drawing depends on,
 * plus a cross-fade buffer per layer that is reused while its pixel size holds. Entries hold their
 * layer weakly and are dropped in the periodic sweep.
 */
#include "kit/layers/ContentCache.h"

#include "kit/graphics/Context.h"
#include "kit/layers/Fingerprint.h"

#include <iterator>

namespace kit {

ContentCache::Entry& ContentCache::entryFor(const Layer& layer) {
    Entry& entry = entries_[layer.id()];
    // A new entry's weak pointer is empty, and so expired, and gets bound here; an entry left by a
    // destroyed layer passes to the layer now holding that id.
    if (entry.layer.expired()) entry.layer = layer.weak_from_this();
    return entry;
}

const ImagePtr& ContentCache::contentFor(Layer& layer, const LayerProperties& shown) {
    Entry& entry = entryFor(layer);
    Fingerprint key;
    key.add(layer.contentVersion()).add(shown.bounds).add(scale_).add(layer.shownContentKey(shown));
    // A layer flagged needsDisplay is drawn again even when the key matches.
    if (entry.content && entry.key == key.value() && !layer.needsDisplay()) return entry.content;
    entry.key = key.value();
    // Content is cleared first, so an empty area or a failed image leaves null.
    entry.content = nullptr;
    if (shown.bounds.isEmpty()) return entry.content;
    auto image = Image::create(shown.bounds.size, scale_);
    if (!image) return entry.content;
    {
        Context context(*image);
        // Shifts the bounds origin to the image's top-left: with bounds at (-10, 5), the point
        // (-10, 5) lands on pixel (0, 0).
        context.translate(-shown.bounds.origin.x, -shown.bounds.origin.y);
        layer.drawShownContent(context, shown);
    }
    layer.didDisplay();
    entry.content = std::move(image);
    ++draws_;
    return entry.content;
}

Image* ContentCache::crossFadeBufferFor(const Layer& layer, const Image& like) {
    ImagePtr& buffer = entryFor(layer).crossFade;
    if (!buffer || buffer->pixelWidth() != like.pixelWidth() || buffer->pixelHeight() != like.pixelHeight())
        buffer = Image::createPixels(like.pixelWidth(), like.pixelHeight(), like.scale());
    return buffer.get();
}

void ContentCache::endCrossFade(const Layer& layer) {
    auto it = entries_.find(layer.id());
    if (it != entries_.end()) it->second.crossFade.reset();
}

void ContentCache::dropDestroyedLayers() {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.layer.expired() ? entries_.erase(it) : std::next(it);
}

int ContentCache::takeDrawCount() {
    int count = draws_;
    draws_ = 0;
    return count;
}

} // namespace kit
