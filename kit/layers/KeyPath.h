#pragma once

#include <optional>
#include <string_view>

namespace kit {

/// The animatable properties of a layer, named as animations name them ("transform.scale").
enum class KeyPath {
    Position,
    PositionX,
    PositionY,
    Bounds,
    BoundsSize,
    BoundsWidth,
    BoundsHeight,
    AnchorPoint,
    Transform,
    TransformScale,
    TransformScaleX,
    TransformScaleY,
    TransformRotation,
    TransformTranslation,
    TransformTranslationX,
    TransformTranslationY,
    Opacity,
    BackgroundColor,
    CornerRadius,
    BorderWidth,
    BorderColor,
    ShadowColor,
    ShadowOffset,
    ShadowOpacity,
    ShadowRadius,
    Contents,
    FillColor,
    StrokeColor,
    LineWidth,
};

/// The key path named by a string; none for a name that no layer animates.
std::optional<KeyPath> keyPathNamed(std::string_view name);
/// The property that an implicit animation of this key path changes (the key path itself).
std::string_view keyPathName(KeyPath path);

} // namespace kit
