#pragma once

#include "ui/screens/TransitionInfo.h"

#include <optional>

namespace kit {
class ViewController;
}

namespace velmora {

/// The hooks through which a screen learns that it is about to come in (`incoming` true) or go out,
/// and through which the outgoing screen hands information to the incoming one. Every operation is
/// optional: the defaults are what a screen that does not take part answers (nothing, no info).
class VLViewControllerTransitionProtocol {
public:
    virtual ~VLViewControllerTransitionProtocol() = default;

    virtual std::optional<TransitionInfo>
    willTransitionForward(bool /*incoming*/, double /*duration*/,
                          const std::optional<TransitionInfo>& /*info*/) {
        return std::nullopt;
    }
    virtual void didTransitionForward(bool /*incoming*/) {}
    virtual std::optional<TransitionInfo> willTransitionBack(bool /*incoming*/, double /*duration*/,
                                                             const std::optional<TransitionInfo>& /*info*/) {
        return std::nullopt;
    }
    virtual void didTransitionBack(bool /*incoming*/) {}

    // The same calls sent to any screen: a screen that does not adopt the protocol answers nothing.
    static std::optional<TransitionInfo> sendWillTransitionForward(kit::ViewController* screen, bool incoming,
                                                                   double duration,
                                                                   const std::optional<TransitionInfo>& info);
    static void sendDidTransitionForward(kit::ViewController* screen, bool incoming);
    static std::optional<TransitionInfo> sendWillTransitionBack(kit::ViewController* screen, bool incoming,
                                                                double duration,
                                                                const std::optional<TransitionInfo>& info);
    static void sendDidTransitionBack(kit::ViewController* screen, bool incoming);
};

} // namespace velmora
