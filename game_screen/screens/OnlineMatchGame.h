#pragma once

#include "kit/foundation/Expected.h"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

/// What the online game screen asks of the game of an online match.
class OnlineMatchGame {
public:
    /// Posted by the game (as `BaseGame*`) whenever its match was read back.
    static constexpr const char* kDidUpdateNotification = "OnlineGameDidUpdateGameNotification";

    virtual ~OnlineMatchGame() = default;
    virtual const std::string& matchID() const = 0;
    /// Ends the match with the current player as winner and both players' new ratings.
    virtual void endWithCompletion(std::function<void(std::optional<kit::Error>)> completion) = 0;
};

} // namespace velmora
