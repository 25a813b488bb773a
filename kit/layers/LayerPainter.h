#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/Layer.h"
#include "kit/layers/PreparedLayer.h"

#include <vector>

namespace kit {

class Context;
class ContentCache;
class PreparedTree;
class ShadowCache;
class SurfacePool;
class TransitionCache;

/// Draws a prepared layer tree into frame pixels: shadows, backgrounds, contents (cross-fades
/// included), the layers' own content, sublayers and borders, with group opacity where parts
/// overlap. Each layer kind draws its own content through its hook. Main thread only.
class LayerPainter {
public:
    LayerPainter(const PreparedTree& tree, ContentCache& contents, ShadowCache& shadows,
                 TransitionCache& transitions, SurfacePool& buffers, double scale);

    /// Draws the root's tree into a context whose base maps to frame pixels, cut to the pixel
    /// rectangles of `clip` (all of the frame when empty).
    void paint(Context& frame, Layer& root, const AffineTransform& rootToDevice,
               const std::vector<Rect>& clip);
    /// Layers drawn since the count was last taken.
    int takeDrawnCount();

private:
    struct Pass {
        Rect cull;               // frame pixels being drawn (empty: draw everything)
        bool silhouette = false; // a shadow's silhouette: no shadows, the root fully opaque
        const Layer* opaqueRoot = nullptr;
        Rect frameArea; // the target's pixels; empty: pictures of whole layers are not used
    };

    void draw(Context& context, Layer& layer, const AffineTransform& toDevice, const Pass& pass);
    void drawBody(Context& context, Layer& layer, const PreparedLayer& prepared,
                  const AffineTransform& toDevice, const Pass& pass, double alpha);
    void drawLayer(Context& context, Layer& layer, const PreparedLayer& prepared,
                   const AffineTransform& toDevice, const Pass& pass, bool shadow, double alpha);
    /// Draws a translucent layer as a group in a pooled buffer; false when the clip needs Cairo's group.
    bool drawPooledGroup(Context& context, Layer& layer, const PreparedLayer& prepared,
                         const AffineTransform& toDevice, const Pass& pass, bool shadow, double opacity);
    bool drawPicture(Context& context, Layer& layer, const PreparedLayer& prepared,
                     const AffineTransform& toDevice, const Pass& pass, double opacity);
    void drawShadow(Context& context, Layer& layer, const PreparedLayer& prepared,
                    const AffineTransform& toDevice, double alpha);
    /// The layer's background, contents and own content, beneath its sublayers.
    void drawOwn(Context& context, Layer& layer, const PreparedLayer& prepared, double alpha);
    /// Frame pixels hidden from each sublayer on by the ones drawn over it, the last entry empty.
    std::vector<Rect> coveredBySublayers(const Layer& layer, const PreparedLayer& prepared,
                                         const Pass& pass) const;
    void drawContents(Context& context, const Layer& layer, const LayerProperties& p, double alpha);
    void drawContent(Context& context, Layer& layer, const PreparedLayer& prepared, double alpha);
    void drawBorder(Context& context, const LayerProperties& p, const AffineTransform& toDevice,
                    double alpha);
    bool hasVisibleSublayers(const Layer& layer) const;

    const PreparedTree& tree_;
    ContentCache& contents_;
    ShadowCache& shadows_;
    TransitionCache& transitions_;
    SurfacePool& buffers_;
    double scale_;
    int drawn_ = 0;
};

} // namespace kit
