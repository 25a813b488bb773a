#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/layers/Layer.h"
#include "kit/layers/LayerId.h"
#include "kit/layers/PreparedLayer.h"
#include "kit/layers/ShadowMask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace kit {

/// Blurred shadow silhouettes: made once per outline, radius and offset and shared by every layer
/// of that outline (the tiles of a board), each layer's current one kept by layer id. A mask unused
/// for a few seconds of frames goes. Main thread only.
class ShadowCache {
public:
    /// Draws a layer and its sublayers opaque through the transform from layer points to mask pixels.
    using SilhouettePainter = std::function<void(Context& mask, const AffineTransform& toMask)>;

    explicit ShadowCache(double scale)
        : scale_(scale) {}

    /// Counts a new frame, for the ages of the masks.
    void beginFrame() { ++frame_; }
    /// The mask of the layer's shadow as prepared for this frame, made with `paintSilhouette` when
    /// no layer of its outline has one; null when the shadow has no area or an unreasonable one.
    ShadowMask* maskFor(const Layer& layer, const PreparedLayer& prepared,
                        const SilhouettePainter& paintSilhouette);
    /// Forgets the masks of destroyed layers and the masks no layer used for a while.
    void dropUnused();
    /// Masks made since the count was last taken.
    int takeRenderCount();

private:
    struct Entry {
        std::weak_ptr<const Layer> layer;
        std::shared_ptr<ShadowMask> mask;
        uint64_t key = 0;
    };

    uint64_t keyFor(const PreparedLayer& prepared) const;
    std::shared_ptr<ShadowMask> render(const PreparedLayer& prepared,
                                       const SilhouettePainter& paintSilhouette);

    double scale_;
    std::unordered_map<LayerId, Entry> layers_;
    std::unordered_map<uint64_t, std::shared_ptr<ShadowMask>> masks_;
    uint64_t frame_ = 0;
    int renders_ = 0;
};

} // namespace kit
