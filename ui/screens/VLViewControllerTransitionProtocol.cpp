/*
 * Sends the transition calls to any view controller: a screen whose class also derives from the
 * protocol gets the call, while any other screen, or a null one, gets nothing and the will-calls
 * then answer no info. The will-calls hand back whatever the screen returns, unchanged.
 */
#include "ui/screens/VLViewControllerTransitionProtocol.h"

#include "kit/views/ViewController.h"

namespace velmora {

namespace {
VLViewControllerTransitionProtocol* adopter(kit::ViewController* screen) {
    // dynamic_cast yields null both for a null screen and for one whose dynamic type does not
    // adopt the protocol.
    return dynamic_cast<VLViewControllerTransitionProtocol*>(screen);
}
} // namespace

std::optional<TransitionInfo> VLViewControllerTransitionProtocol::sendWillTransitionForward(
    kit::ViewController* screen, bool incoming, double duration, const std::optional<TransitionInfo>& info) {
    auto* p = adopter(screen);
    return p ? p->willTransitionForward(incoming, duration, info) : std::nullopt;
}

void VLViewControllerTransitionProtocol::sendDidTransitionForward(kit::ViewController* screen,
                                                                  bool incoming) {
    if (auto* p = adopter(screen)) p->didTransitionForward(incoming);
}

std::optional<TransitionInfo> VLViewControllerTransitionProtocol::sendWillTransitionBack(
    kit::ViewController* screen, bool incoming, double duration, const std::optional<TransitionInfo>& info) {
    auto* p = adopter(screen);
    return p ? p->willTransitionBack(incoming, duration, info) : std::nullopt;
}

void VLViewControllerTransitionProtocol::sendDidTransitionBack(kit::ViewController* screen, bool incoming) {
    if (auto* p = adopter(screen)) p->didTransitionBack(incoming);
}

} // namespace velmora
