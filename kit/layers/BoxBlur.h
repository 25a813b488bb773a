#pragma once

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

/// Blurs an alpha-only (A8) image surface in place with three box passes each way, close to a
/// Gaussian of the given standard deviation in pixels.
void blurAlphaSurface(cairo_surface_t* surface, double sigma);

} // namespace kit

namespace kit {

/// Clears the pixels of a blurred shadow mask that the layer itself covers opaquely, so that
/// drawing the shadow skips them. `silhouette` is the unblurred mask (width × height bytes, no
/// padding); the shadow is drawn `offsetX`, `offsetY` pixels from it. A margin of a few pixels
/// stays so that filtered edges never uncover a hole.
void clearCoveredShadow(cairo_surface_t* shadow, const unsigned char* silhouette, int offsetX, int offsetY);

} // namespace kit
