#pragma once

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kit {

/// Places a picture over a context's target at an opacity, to the byte as Cairo's paint with alpha
/// does, in wide steps: a translucent screen covers most of the frame on every frame of a transition.
namespace PictureBlend {

/// Draws `picture` (ARGB32, its first pixel at target pixel `x`, `y`) over the target of `cr`, whose
/// matrix is the identity, within its clip at `opacity`. False, drawing nothing, where the context
/// is not one this handles (a clip that is not whole-pixel rectangles, an operator other than over,
/// other pixel formats, an opacity Cairo treats as none or full, a processor without the wide steps):
/// the caller paints with Cairo then.
bool paintWithAlpha(cairo_t* cr, cairo_surface_t* picture, int x, int y, double opacity);

} // namespace PictureBlend
} // namespace kit
