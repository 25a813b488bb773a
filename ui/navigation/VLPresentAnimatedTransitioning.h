#pragma once

#include "ui/navigation/VLDefaultAnimatedTransitioning.h"

namespace velmora {

/// The slide of a stack presented modally: up from below when it comes, down and out when it goes.
class VLPresentAnimatedTransitioning : public VLDefaultAnimatedTransitioning {
public:
    using VLDefaultAnimatedTransitioning::VLDefaultAnimatedTransitioning;

protected:
    bool isHorizontal() const override { return false; }
};

} // namespace velmora
