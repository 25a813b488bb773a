#pragma once

#include "kit/graphics/Image.h"
#include "kit/layers/Layer.h"
#include "kit/layers/LayerId.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace kit {

/// The pictures layers draw of themselves (text, shapes, a delegate's drawing) at the device scale,
/// by layer id, drawn again only when the layer's content or the shown values it draws from change;
/// and the buffer each layer mixes a contents cross-fade in. Main thread only.
class ContentCache {
public:
    explicit ContentCache(double scale)
        : scale_(scale) {}

    /// The layer's content for the shown values, drawn now when missing or stale; null when the
    /// layer has no area.
    const ImagePtr& contentFor(Layer& layer, const LayerProperties& shown);
    /// An image of `like`'s pixel size and scale to mix a cross-fade of the layer's contents in;
    /// null when it cannot be made.
    Image* crossFadeBufferFor(const Layer& layer, const Image& like);
    /// Releases the layer's cross-fade buffer once its fade is over.
    void endCrossFade(const Layer& layer);
    /// Forgets the pictures of layers that were destroyed.
    void dropDestroyedLayers();
    /// Contents drawn since the count was last taken.
    int takeDrawCount();

private:
    struct Entry {
        std::weak_ptr<const Layer> layer;
        ImagePtr content;
        uint64_t key = 0;
        ImagePtr crossFade;
    };

    Entry& entryFor(const Layer& layer);

    double scale_;
    std::unordered_map<LayerId, Entry> entries_;
    int draws_ = 0;
};

} // namespace kit
