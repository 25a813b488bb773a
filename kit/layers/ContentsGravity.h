#pragma once

namespace kit {

/// Where a layer's contents image sits in its bounds.
enum class ContentsGravity {
    Resize,           // stretched to the bounds
    ResizeAspect,     // fitted inside, centred
    ResizeAspectFill, // filling the bounds, centred, overflowing
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

} // namespace kit
