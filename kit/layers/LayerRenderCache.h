#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/LayerProperties.h"
#include "kit/layers/ShadowMask.h"

#include <cairo.h>
#include <cstdint>
#include <memory>

namespace kit {

/// What the compositor keeps on a layer between frames: its drawn content, its blurred shadow
/// mask, and the values of the frame being drawn.
class LayerRenderCache {
public:
    LayerRenderCache() = default;
    LayerRenderCache(const LayerRenderCache&) = delete;
    LayerRenderCache& operator=(const LayerRenderCache&) = delete;

    // Drawn content and what it was drawn from.
    ImagePtr content;
    uint64_t contentKey = 0;

    // A cross-fade of two images of one size, mixed at their own pixels before being placed.
    ImagePtr fadeMix;

    // The blurred silhouette in use and the key it was found under.
    std::shared_ptr<ShadowMask> shadow;
    uint64_t shadowKey = 0;

    // The frame being drawn.
    LayerProperties shown;
    bool visible = false;
    uint64_t ownHash = 0;     // the layer's own look, without placement
    uint64_t subtreeHash = 0; // own outline and every visible sublayer's placement and outline
    AffineTransform toDevice; // layer points to frame pixels
    Rect silhouette;          // layer points covered by the layer and its sublayers
    Rect subtreeBox;          // frame pixels the layer and its sublayers may touch
};

} // namespace kit
