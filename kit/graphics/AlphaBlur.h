#pragma once

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

/// The alpha of an ARGB32 image surface blurred (close to a Gaussian of deviation `sigma` pixels) into a
/// new A8 surface that is larger by `padding` pixels on every side. The caller owns the result.
cairo_surface_t* blurredAlphaMask(cairo_surface_t* source, double sigma, int padding);

/// The padding that holds a blur of deviation `sigma` pixels.
int blurPadding(double sigma);

} // namespace kit
