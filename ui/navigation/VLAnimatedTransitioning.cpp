/*
 * Implements the base animator's shared steps: storing the transition context, reporting the
 * duration for the current direction, and sending the will and did calls to both screens in a
 * fixed order. Subclasses call animateTransition first, so transitionContext is set before they
 * animate or complete anything.
 */
#include "ui/navigation/VLAnimatedTransitioning.h"

#include "kit/views/ViewController.h"
#include "ui/screens/VLViewControllerTransitionProtocol.h"

#include <typeindex>

namespace velmora {

void VLAnimatedTransitioning::animateTransition(const kit::ViewControllerContextTransitioningPtr& context) {
    transitionContext_ = context;
}

double VLAnimatedTransitioning::transitionDuration(const kit::ViewControllerContextTransitioningPtr&) {
    return directionDuration();
}

void VLAnimatedTransitioning::notifyWillTransition(kit::ViewController* from, kit::ViewController* to) {
    using Protocol = VLViewControllerTransitionProtocol;
    const double duration = directionDuration();
    if (forward_) {
        std::optional<TransitionInfo> info;
        // Only the incoming screen's dynamic type is filled in; with no incoming screen the
        // outgoing one receives no info.
        if (to) info = TransitionInfo{std::type_index(typeid(*to)), {}, {}, {}, {}};
        // The outgoing screen answers first, and whatever it returns, possibly empty, is what the
        // incoming screen receives.
        auto handed = Protocol::sendWillTransitionForward(from, false, duration, info);
        Protocol::sendWillTransitionForward(to, true, duration, handed);
    } else {
        auto handed = Protocol::sendWillTransitionBack(from, false, duration, std::nullopt);
        Protocol::sendWillTransitionBack(to, true, duration, handed);
    }
}

void VLAnimatedTransitioning::notifyDidTransition(kit::ViewController* from, kit::ViewController* to) {
    using Protocol = VLViewControllerTransitionProtocol;
    if (forward_) {
        Protocol::sendDidTransitionForward(to, true);
        Protocol::sendDidTransitionForward(from, false);
    } else {
        Protocol::sendDidTransitionBack(to, true);
        Protocol::sendDidTransitionBack(from, false);
    }
}

} // namespace velmora
