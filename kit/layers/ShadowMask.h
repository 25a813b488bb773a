#pragma once

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Point.h"

#include <cairo.h>
#include <cstdint>

namespace kit {

/// A blurred silhouette (alpha only) that layers of the same outline and shadow radius share.
class ShadowMask {
public:
    ShadowMask(cairo_surface_t* surface, Point origin)
        : surface_(surface)
        , origin_(origin) {}
    ~ShadowMask() {
        if (surface_) cairo_surface_destroy(surface_);
    }
    ShadowMask(const ShadowMask&) = delete;
    ShadowMask& operator=(const ShadowMask&) = delete;

    cairo_surface_t* surface() const { return surface_; }
    /// Where the mask's top left lies in the layer's coordinates, in points.
    Point origin() const { return origin_; }

    /// The mask filled with an opaque colour (premultiplied by the mask), made once per colour:
    /// painting an image is much cheaper than masking a colour when the layer is scaled.
    const ImagePtr& tinted(const Color& color, double scale);

    uint64_t lastUsedFrame = 0;

private:
    cairo_surface_t* surface_;
    Point origin_;
    ImagePtr tinted_;
    Color tint_;
};

} // namespace kit
