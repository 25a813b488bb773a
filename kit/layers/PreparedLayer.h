#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/LayerProperties.h"

#include <cstdint>

namespace kit {

/// What one layer shows in the frame being drawn, and the fingerprints that the damage tracker and
/// the shadow cache compare with earlier frames.
struct PreparedLayer {
    LayerProperties shown;
    bool visible = false;
    uint64_t ownHash = 0;     // the layer's own look, without placement
    uint64_t subtreeHash = 0; // own outline and every visible sublayer's placement and outline
    uint64_t pictureHash = 0; // all the layer and its sublayers draw at full opacity, in layer points
    bool animating = false;   // the layer carries animations (running, held or scrubbed)
    bool settled = false;     // shown with the same picture and placement in the frame before
    AffineTransform toDevice; // layer points to frame pixels
    Rect silhouette;          // layer points covered by the layer and its sublayers
    Rect subtreeBox;          // frame pixels the layer and its sublayers may touch
    Rect opaqueCover;   // whole frame pixels it paints over entirely at full opacity, whatever lies beneath
    uint64_t frame = 0; // the last frame that prepared it
};

} // namespace kit
