#pragma once

#include "kit/views/PercentDrivenInteractiveTransition.h"

#include <memory>

namespace velmora {

class VLAnimatedTransitioning;

/// The edge swipe's driver of one pop: moves the animator's slide with the finger.
class VLInteractionController : public kit::PercentDrivenInteractiveTransition {
public:
    /// Takes over the transition of the animator it holds (once it has a context).
    void start();

    std::shared_ptr<VLAnimatedTransitioning> transition() const { return transition_.lock(); }
    void setTransition(std::weak_ptr<VLAnimatedTransitioning> transition) {
        transition_ = std::move(transition);
    }

private:
    std::weak_ptr<VLAnimatedTransitioning> transition_;
};

} // namespace velmora
