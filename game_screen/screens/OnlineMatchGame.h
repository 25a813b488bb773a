#pragma once

#include "kit/foundation/Expected.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ViewController;
}

namespace velmora {

class Player;

/// What the online game screen asks of the game of an online match.
class OnlineMatchGame {
public:
    /// Posted by the game (as `BaseGame*`) whenever its match was read back.
    static constexpr const char* kDidUpdateNotification = "OnlineGameDidUpdateGameNotification";
    /// Posted by the game (as `BaseGame*`) when sending its turn met trouble; "message" holds the
    /// localized text for the banner.
    static constexpr const char* kSendNotification = "OnlineGameSendNotification";
    static constexpr const char* kMessageKey = "message";

    virtual ~OnlineMatchGame() = default;
    virtual const std::string& matchID() const = 0;
    /// The other side of the match, as this device sees it.
    virtual std::shared_ptr<Player> opponentPlayer() const = 0;
    /// Ends the match with the current player as winner and both players' new ratings.
    virtual void endWithCompletion(std::function<void(std::optional<kit::Error>)> completion) = 0;
    /// The service has not taken the game's latest plays yet: they wait in its outbox.
    virtual bool isWaitingToSend() const = 0;
    /// The match service's latest answer was that it cannot be reached.
    virtual bool isServiceUnreachable() const = 0;
    /// The screen that asks the opponent to become a friend; none when there is nobody to ask.
    virtual std::shared_ptr<kit::ViewController> friendRequestComposer() const = 0;
};

} // namespace velmora
