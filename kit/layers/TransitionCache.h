#pragma once

#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/Layer.h"
#include "kit/layers/LayerId.h"
#include "kit/layers/PreparedLayer.h"
#include "kit/layers/SurfacePool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace kit {

class Context;
class PreparedTree;

/// A translucent layer with sublayers (a screen dimming or fading while another slides over it) drawn
/// once as one image and placed with its opacity on later frames, while it carries animations and what
/// it draws stays the same. A picture is made only of a layer that was shown the same the frame
/// before, so a layer that changes every frame costs nothing extra. Keyed by layer id. Main thread only.
class TransitionCache {
public:
    /// Pictures are drawn into buffers of `buffers`, which outlives the cache.
    explicit TransitionCache(SurfacePool& buffers)
        : buffers_(buffers) {}

    /// Draws the layer and its sublayers at full opacity into a context whose base is frame pixels.
    using SubtreePainter = std::function<void(Context& frame)>;

    /// A layer's picture: frame pixels of `area` (a buffer may be larger: only `area` is drawn).
    struct Picture {
        ImagePtr image;
        Rect area;
    };

    /// The layer's picture for the prepared frame within `frameArea` (frame pixels), made now with
    /// `paintSubtree` when the layer was the same the frame before; null when the layer is not in a
    /// transition or is changing.
    const Picture* pictureFor(const Layer& layer, const PreparedLayer& prepared, const Rect& frameArea,
                              const SubtreePainter& paintSubtree);
    /// Forgets the pictures of layers that are gone, hidden, opaque again or whose animations ended.
    void dropFinished(const PreparedTree& tree);
    /// Pictures made since the count was last taken.
    int takeRenderCount();

private:
    struct Entry {
        std::weak_ptr<const Layer> layer;
        uint64_t key = 0;
        Picture picture;
    };

    static uint64_t keyFor(const PreparedLayer& prepared, const Rect& area);
    static bool inTransition(const PreparedLayer& prepared);
    Picture render(const Rect& area, bool paintsAll, const SubtreePainter& paintSubtree);

    SurfacePool& buffers_;
    std::unordered_map<LayerId, Entry> entries_;
    int renders_ = 0;
};

} // namespace kit
