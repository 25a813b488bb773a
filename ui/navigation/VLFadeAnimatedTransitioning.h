#pragma once

#include "ui/navigation/VLAnimatedTransitioning.h"

namespace velmora {

/// Pushes to and pops from the game, tutorial and game-over screens: those screens animate their
/// own content, so forward only waits for them, and back fades the incoming screen in.
class VLFadeAnimatedTransitioning : public VLAnimatedTransitioning {
public:
    using VLAnimatedTransitioning::VLAnimatedTransitioning;

    void animateTransition(const kit::ViewControllerContextTransitioningPtr& context) override;
    /// The forward transition's end, a forward duration after it began.
    void endForwardTransition();
    double forwardTransitionDuration() const override { return 0.4; }
    double backTransitionDuration() const override { return 0.25; }
};

} // namespace velmora
