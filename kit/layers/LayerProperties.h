#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Point.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/AnimationValue.h"
#include "kit/layers/ContentsGravity.h"
#include "kit/layers/KeyPath.h"

namespace kit {

/// The values of one layer that the compositor draws: the model values as set, or the presentation
/// values at a moment with the running animations applied.
struct LayerProperties {
    Point position;
    Rect bounds;
    Point anchorPoint{0.5, 0.5};
    AffineTransform transform;
    double opacity = 1;
    bool hidden = false;
    Color backgroundColor = Color::clear();
    double cornerRadius = 0;
    bool masksToBounds = false;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    ImagePtr contents;
    double contentsScale = 1;
    ContentsGravity contentsGravity = ContentsGravity::Resize;
    // Shape layers.
    Color fillColor = Color::black();
    Color strokeColor = Color::clear();
    double lineWidth = 1;
    // A contents cross-fade in progress (presentation only): `fadingContents` shows beneath
    // `contents`, which is drawn at `contentsFade` (0...1).
    ImagePtr fadingContents;
    double contentsFade = 1;

    /// The rectangle the layer covers in its superlayer when its transform is the identity.
    Rect frame() const;
    /// The map from the layer's own (bounds) coordinates to its superlayer's.
    AffineTransform toSuperlayer() const;

    AnimationValue value(KeyPath path) const;
    void setValue(KeyPath path, const AnimationValue& v);
    /// Sets the property to the mix of two values at fraction f (0 gives `from`, 1 gives `to`);
    /// contents images cross-fade.
    void setInterpolated(KeyPath path, const AnimationValue& from, const AnimationValue& to, double f);
};

} // namespace kit
