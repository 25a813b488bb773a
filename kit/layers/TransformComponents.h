#pragma once

#include "kit/graphics/AffineTransform.h"

namespace kit {

/// An affine transform split into translation, rotation, shear and scale, so that one part can be
/// animated ("transform.scale", "transform.rotation") while the others keep the model's values.
struct TransformComponents {
    double translationX = 0;
    double translationY = 0;
    double rotation = 0; // radians, clockwise on screen
    double shear = 0;
    double scaleX = 1;
    double scaleY = 1;

    static TransformComponents decompose(const AffineTransform& t);
    /// Scale, then shear, then rotation, then translation.
    AffineTransform compose() const;
    /// Each component moved linearly by the fraction f from this towards `to`.
    TransformComponents interpolated(const TransformComponents& to, double f) const;
};

} // namespace kit
