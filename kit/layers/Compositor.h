#pragma once

#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/ContentCache.h"
#include "kit/layers/DamageTracker.h"
#include "kit/layers/ImageOutlines.h"
#include "kit/layers/Layer.h"
#include "kit/layers/LayerPainter.h"
#include "kit/layers/PreparedTree.h"
#include "kit/layers/ShadowCache.h"
#include "kit/layers/SurfacePool.h"
#include "kit/layers/TransitionCache.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace kit {

/// Draws a layer tree as it is shown at a media time (presentation values) with Cairo at a device
/// scale: the root's bounds fill the frame. A layer's drawn content and its blurred shadow are
/// kept between frames and made again only when they change; a frame redraws only the regions
/// whose layers moved or changed since the previous frame. Main thread only.
///
/// A frame runs in passes, each its own class: `PreparedTree` takes the shown values,
/// `DamageTracker` finds what changed, `LayerPainter` draws it with the pictures of
/// `ContentCache`, `ShadowCache` and `TransitionCache` (a dimming screen drawn once for its
/// transition); every cache is keyed by `Layer::id()`. Offscreen groups and pictures draw into the
/// warm buffers of `SurfacePool`.
class Compositor {
public:
    struct Statistics {
        int layersDrawn = 0;
        int contentDraws = 0;
        int shadowRenders = 0;
        int transitionPictures = 0;
        double damagedPixels = 0;
    };

    explicit Compositor(double scale = 2);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    double scale() const { return scale_; }

    /// Lays out the tree, then brings the compositor's frame (root bounds × scale pixels) up to
    /// date for the media time and returns it. The frame stays valid until the next call.
    const Image& renderFrame(Layer& root, double mediaTime);
    const Image& renderFrame(Layer& root);
    /// Pixel rectangles redrawn by the last `renderFrame` (the whole frame the first time).
    const std::vector<Rect>& lastDamage() const { return damage_; }
    /// A new image of the tree at the media time, drawn in full.
    ImagePtr renderImage(Layer& root, double mediaTime);
    ImagePtr renderImage(Layer& root);
    bool writePNG(Layer& root, const std::filesystem::path& path);

    /// Counts of the last frame's work (for benchmarks and tests of the caches).
    const Statistics& statistics() const { return stats_; }

private:
    AffineTransform rootToDevice(const Layer& root) const;
    void startFrame(Layer& root);
    void sweepCaches();
    bool frameFits(Size size) const;
    /// Frame pixels along a side of `points`; 0 for a size no image can have.
    int pixelsFor(double points) const;
    void paint(Image& target, Layer& root, const std::vector<Rect>& clip);
    void takeCounts();

    double scale_;
    ImagePtr frame_;
    std::vector<Rect> damage_;
    ImageOutlines outlines_;
    PreparedTree tree_;
    DamageTracker damageTracker_;
    ContentCache contents_;
    ShadowCache shadows_;
    SurfacePool buffers_;
    TransitionCache transitions_;
    LayerPainter painter_;
    uint64_t frameNumber_ = 0;
    Statistics stats_;
};

} // namespace kit
