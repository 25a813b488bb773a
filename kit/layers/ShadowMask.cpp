/*
 * Makes and caches one opaque-colour image from a shared alpha shadow mask.
 */
#include "kit/layers/ShadowMask.h"

namespace kit {

const ImagePtr& ShadowMask::tinted(const Color& color, double scale) {
    // Alpha is forced to 1, so colours that differ only in alpha reuse the one cached tint.
    Color opaque = color.withAlpha(1);
    if (tinted_ && tint_ == opaque) return tinted_;
    tint_ = opaque;
    tinted_ = Image::createPixels(cairo_image_surface_get_width(surface_),
                                  cairo_image_surface_get_height(surface_), scale);
    if (!tinted_) return tinted_;
    cairo_t* cr = cairo_create(tinted_->surface());
    cairo_set_source_rgb(cr, opaque.red, opaque.green, opaque.blue);
    // Painting the colour through the mask yields it premultiplied by the mask's alpha.
    cairo_mask_surface(cr, surface_, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(tinted_->surface());
    return tinted_;
}

} // namespace kit
