#pragma once

#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/DamageTracker.h"
#include "kit/layers/Layer.h"
#include "kit/layers/LayerId.h"
#include "kit/layers/PreparedLayer.h"
#include "kit/layers/SurfacePool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kit {

class Context;
class PreparedTree;

/// A translucent layer with sublayers (a screen dimming or fading while another slides over it) drawn
/// once as one image and placed with its opacity on later frames, while it carries animations and
/// stays where it is. What changes within it (a pulsing card, a tile fading in) is redrawn in the
/// picture where it changed. A picture is made only of a layer placed as it was the frame before, so
/// a layer that moves every frame costs nothing extra. Keyed by layer id. Main thread only.
class TransitionCache {
public:
    /// Pictures are drawn into buffers of `buffers`, which outlives the cache.
    explicit TransitionCache(SurfacePool& buffers)
        : buffers_(buffers) {}

    /// Draws the layer and its sublayers at full opacity into a context whose base is frame pixels,
    /// leaving out what does not meet `cull` (frame pixels).
    using SubtreePainter = std::function<void(Context& frame, const Rect& cull)>;

    /// A layer's picture: frame pixels of `area` (a buffer may be larger: only `area` is drawn).
    struct Picture {
        ImagePtr image;
        Rect area;
    };

    /// The layer's picture for the prepared frame within `frameArea` (frame pixels), made or brought
    /// up to date now with `paintSubtree`; null when the layer is not in a transition, or is moving
    /// and the frame redraws only part of it (`cull`, frame pixels; empty: all of the frame).
    const Picture* pictureFor(const Layer& layer, const PreparedTree& tree, const Rect& frameArea,
                              const Rect& cull, const SubtreePainter& paintSubtree);
    /// Forgets the pictures of layers that are gone, hidden, opaque again or whose animations ended.
    void dropFinished(const PreparedTree& tree);
    /// Pictures made whole since the count was last taken.
    int takeRenderCount();
    /// Pictures redrawn where they changed since the count was last taken.
    int takeUpdateCount();

private:
    struct Entry {
        std::weak_ptr<const Layer> layer;
        uint64_t placement = 0;
        Picture picture;
        // What changed in the layer's tree since the picture was last drawn, and the parts of the
        // picture (frame pixels) not yet redrawn for it.
        DamageTracker changes{DamageTracker::Root::AtFullOpacity};
        std::vector<Rect> stale;
    };

    static uint64_t placementOf(const PreparedLayer& prepared, const Rect& area);
    static bool inTransition(const PreparedLayer& prepared);
    /// The stale parts that meet `cull`, cut to it; what lies outside stays stale.
    static std::vector<Rect> takeDue(std::vector<Rect>& stale, const Rect& cull);
    /// Redraws the stale parts of the entry's picture that the frame shows; false when there were none.
    bool drawDue(Entry& entry, const PreparedLayer& prepared, const Rect& cull,
                 const SubtreePainter& paintSubtree);
    void redraw(const Picture& picture, const std::vector<Rect>& regions, const Rect& opaqueCover,
                const SubtreePainter& paintSubtree);

    SurfacePool& buffers_;
    std::unordered_map<LayerId, Entry> entries_;
    int renders_ = 0;
    int updates_ = 0;
};

} // namespace kit
