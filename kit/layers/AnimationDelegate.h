#pragma once

#include <memory>

namespace kit {

class Animation;

/// Told once when an animation that was added to a layer stops: finished is true when it ran to its
/// end, false when it was removed or replaced before.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStop(const std::shared_ptr<Animation>& animation, bool finished) = 0;
};

} // namespace kit
