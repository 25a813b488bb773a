#pragma once

#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/Layer.h"

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;

namespace kit {

class LayerRenderCache;
class ShadowMask;

/// Draws a layer tree as it is shown at a media time (presentation values) with Cairo at a device
/// scale: the root's bounds fill the frame. A layer's drawn content and its blurred shadow are
/// kept between frames and made again only when they change; a frame redraws only the regions
/// whose layers moved or changed since the previous frame. Main thread only.
class Compositor {
public:
    struct Statistics {
        int layersDrawn = 0;
        int contentDraws = 0;
        int shadowRenders = 0;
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
    struct DrawState;
    struct Record {
        std::weak_ptr<Layer> layer;
        uint64_t signature = 0;
        Rect box;
        uint64_t frame = 0;
    };

    void prepare(Layer& layer, const AffineTransform& parentToDevice, double mediaTime, bool isRoot);
    void collectDamage(Layer& layer);
    void draw(cairo_t* cr, Layer& layer, const AffineTransform& parentToDevice, DrawState& state);
    void drawBody(cairo_t* cr, Layer& layer, const AffineTransform& toDevice, DrawState& state, double alpha);
    void drawShadow(cairo_t* cr, Layer& layer, const AffineTransform& toDevice, double alpha);
    void drawContents(cairo_t* cr, Layer& layer, double alpha);
    void drawContent(cairo_t* cr, Layer& layer, double alpha);
    void ensureShadowMask(Layer& layer);
    void ensureContent(Layer& layer);
    LayerRenderCache& cacheOf(Layer& layer);
    uint64_t outlineOf(const ImagePtr& image);
    void dropUnusedCaches();
    void renderTree(cairo_t* cr, Layer& root, const std::vector<Rect>& clip);
    AffineTransform rootToDevice(const Layer& root) const;

    double scale_;
    ImagePtr frame_;
    std::vector<Rect> damage_;
    std::unordered_map<const Layer*, Record> records_;
    std::unordered_map<uint64_t, std::shared_ptr<ShadowMask>> shadows_;
    std::unordered_map<const Image*, std::pair<std::weak_ptr<Image>, uint64_t>> outlines_;
    uint64_t frameNumber_ = 0;
    Statistics stats_;
};

} // namespace kit
