#pragma once

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

/// Blurs an alpha-only (A8) image surface in place with three box passes each way, close to a
/// Gaussian of the given standard deviation in pixels.
void blurAlphaSurface(cairo_surface_t* surface, double sigma);

} // namespace kit
