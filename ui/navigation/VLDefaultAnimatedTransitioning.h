#pragma once

#include "kit/layers/AnimationDelegate.h"
#include "ui/navigation/VLAnimatedTransitioning.h"

#include <memory>

namespace velmora {

/// The slide of pushes and pops: forward, the incoming screen slides in from the right past its
/// place and settles while the outgoing one dims; back, the outgoing screen slides out to the right
/// over the incoming one, which brightens again.
class VLDefaultAnimatedTransitioning : public VLAnimatedTransitioning, public kit::AnimationDelegate {
public:
    static constexpr const char* kShowTransitionKey = "show_transition";

    using VLAnimatedTransitioning::VLAnimatedTransitioning;

    void animateTransition(const kit::ViewControllerContextTransitioningPtr& context) override;
    /// The end of the incoming screen's slide completes the transition; other animations are ignored.
    void animationDidStop(const std::shared_ptr<kit::Animation>& animation, bool finished) override;

protected:
    /// Along x (pushes and pops) or y (modal presentation and dismissal).
    virtual bool isHorizontal() const { return true; }

private:
    void slideForward(const kit::ViewControllerContextTransitioningPtr& context);
    void slideBack(const kit::ViewControllerContextTransitioningPtr& context);

    std::weak_ptr<kit::Animation> showAnimation_;
};

} // namespace velmora
