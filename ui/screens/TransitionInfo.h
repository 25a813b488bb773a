#pragma once

#include "kit/graphics/Point.h"

#include <optional>
#include <typeindex>

namespace velmora {

/// What the outgoing screen hands the incoming one during one transition, so the two can animate
/// shared elements (the players' avatars). Every field may be missing.
struct TransitionInfo {
    /// "toViewController_class": the run-time type of the incoming screen, in the info the
    /// animators hand the outgoing screen of a forward transition.
    std::optional<std::type_index> toViewControllerClass;
    /// "playerImage1Position", "playerImage2Position": the avatars' centres in the outgoing screen's
    /// root view.
    std::optional<kit::Point> playerImage1Position;
    std::optional<kit::Point> playerImage2Position;
    /// "playerImageSize": the side of the avatars, in points.
    std::optional<double> playerImageSize;
    /// "isPlayerImage1Highlighted": whether player 1 has the turn.
    std::optional<bool> isPlayerImage1Highlighted;
};

} // namespace velmora
