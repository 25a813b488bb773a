/*
 * Makes blurred alpha masks of layer shadows and shares each among layers whose silhouette,
 * radius, scale and rounded pixel offset fingerprint alike. `maskFor` keeps each layer id's
 * current mask and key, so an unchanged layer returns at once; otherwise it looks the key up in
 * the shared table and renders only when it is missing. `beginFrame` advances the frame count that
 * `maskFor` stamps on masks, and `dropUnused` forgets entries of destroyed layers and masks left
 * unstamped for more than 300 frames.
 */
#include "kit/layers/ShadowCache.h"

#include "kit/graphics/Context.h"
#include "kit/layers/BoxBlur.h"
#include "kit/layers/Fingerprint.h"
#include "kit/layers/FrameGeometry.h"

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace kit {
namespace {

// A mask wider or taller than this many pixels is a mistake, not a shadow.
constexpr int kLargestMaskPixels = 8192;
// Frames a mask is kept without a layer using it: a few seconds.
constexpr uint64_t kFramesKeptUnused = 300;

struct PixelOffset {
    int x;
    int y;
};

// Rounds half away from zero. For example, offsets of 2.3 and 2.4 points at scale 2 give 4.6 and
// 4.8 pixels, both 5, so they share one key.
PixelOffset pixelOffset(Size shadowOffset, double scale) {
    return {static_cast<int>(std::lround(shadowOffset.width * scale)),
            static_cast<int>(std::lround(shadowOffset.height * scale))};
}

// The mask's pixels as packed rows (the surface's rows may be padded).
std::vector<unsigned char> packedAlpha(cairo_surface_t* surface, int width, int height) {
    // Flushed so pending Cairo drawing is in memory before the raw bytes are read; each row is
    // then copied `width` bytes from its stride-spaced start.
    cairo_surface_flush(surface);
    std::vector<unsigned char> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    const unsigned char* drawn = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(&alpha[static_cast<size_t>(y) * static_cast<size_t>(width)], drawn + y * stride,
                    static_cast<size_t>(width));
    return alpha;
}

} // namespace

uint64_t ShadowCache::keyFor(const PreparedLayer& prepared) const {
    const LayerProperties& p = prepared.shown;
    PixelOffset offset = pixelOffset(p.shadowOffset, scale_);
    Fingerprint key;
    // The pixel offset belongs in the key because the part of the shadow under the opaque layer is
    // cleared at that offset, so masks for different offsets differ.
    key.add(prepared.subtreeHash).add(prepared.silhouette).add(p.shadowRadius).add(scale_);
    key.add(static_cast<uint64_t>(offset.x)).add(static_cast<uint64_t>(offset.y));
    return key.value();
}

ShadowMask* ShadowCache::maskFor(const Layer& layer, const PreparedLayer& prepared,
                                 const SilhouettePainter& paintSilhouette) {
    // Created empty on the first request for a layer id. The weak pointer is replaced only when
    // expired, and `dropUnused` removes the entry once it expires.
    Entry& entry = layers_[layer.id()];
    if (entry.layer.expired()) entry.layer = layer.weak_from_this();
    uint64_t key = keyFor(prepared);
    // Same key as this layer's last mask: stamp it and skip the shared table.
    if (entry.mask && entry.key == key) {
        entry.mask->lastUsedFrame = frame_;
        return entry.mask.get();
    }
    entry.key = key;
    // Layers with an equal key get the same mask, so many identical tiles cost one render.
    auto& shared = masks_[key];
    if (!shared) shared = render(prepared, paintSilhouette);
    // Failed render: drop the null slot `operator[]` made, since `dropUnused` dereferences every
    // stored mask. `entry.mask` stays null, so the next call tries again.
    if (!shared) {
        masks_.erase(key);
        entry.mask = nullptr;
        return nullptr;
    }
    shared->lastUsedFrame = frame_;
    // The entry shares ownership, so the mask outlives its removal from `masks_` while this layer
    // still holds it.
    entry.mask = shared;
    return shared.get();
}

std::shared_ptr<ShadowMask> ShadowCache::render(const PreparedLayer& prepared,
                                                const SilhouettePainter& paintSilhouette) {
    const LayerProperties& p = prepared.shown;
    // The mask covers the silhouette grown by the blur's reach. For example, with a 100 × 50 point
    // silhouette, a 12-point extent and scale 2, it is 248 × 148 pixels.
    Rect area = outset(prepared.silhouette, shadowExtent(p.shadowRadius));
    int width = static_cast<int>(std::ceil(area.size.width * scale_));
    int height = static_cast<int>(std::ceil(area.size.height * scale_));
    if (width <= 0 || height <= 0 || width > kLargestMaskPixels || height > kLargestMaskPixels)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    {
        // Everything the layer draws, at full opacity, placed in the mask's pixels.
        Context mask(surface, 1);
        // Moves the area's top left to the mask's first pixel, with one point spanning `scale_`
        // pixels.
        AffineTransform toMask = AffineTransform::translation(-area.origin.x, -area.origin.y)
                                     .concat(AffineTransform::scaling(scale_, scale_));
        paintSilhouette(mask, toMask);
    }
    // The unblurred silhouette is copied before the blur writes into the same surface, because
    // clearing the covered shadow needs the sharp shape.
    std::vector<unsigned char> silhouette = packedAlpha(surface, width, height);
    // Sigma is in mask pixels, hence the factor of scale.
    blurAlphaSurface(surface, p.shadowRadius * kShadowSigmaPerRadius * scale_);
    // The layer is drawn over its shadow: where it is opaque, the shadow never shows.
    PixelOffset offset = pixelOffset(p.shadowOffset, scale_);
    clearCoveredShadow(surface, silhouette.data(), offset.x, offset.y);
    ++renders_;
    return std::make_shared<ShadowMask>(surface, area.origin);
}

void ShadowCache::dropUnused() {
    for (auto it = layers_.begin(); it != layers_.end();)
        it = it->second.layer.expired() ? layers_.erase(it) : std::next(it);
    for (auto it = masks_.begin(); it != masks_.end();)
        it = frame_ - it->second->lastUsedFrame > kFramesKeptUnused ? masks_.erase(it) : std::next(it);
}

// Returns the renders counted since the last call and starts the count again at zero.
int ShadowCache::takeRenderCount() {
    int count = renders_;
    renders_ = 0;
    return count;
}

} // namespace kit
