#pragma once

namespace kit {

/// The pace of a view animation.
enum class ViewAnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

/// How a block of view changes is animated.
struct ViewAnimationOptions {
    double duration = 0.25;
    /// Seconds before the changes start to move; until then the views show their old values.
    double delay = 0;
    ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
    /// Start from what is on screen now (an animation in flight) rather than the old model value.
    bool beginFromCurrentState = false;
};

} // namespace kit
