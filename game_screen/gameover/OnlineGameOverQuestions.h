#pragma once

#include "core/rating/ELOScore.h"
#include "kit/foundation/Expected.h"

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class ViewController;
}

namespace velmora {

class Player;

/// What an online game answers and does for its end: the game-over screen and popup reach the match
/// through this, below the online layer.
class OnlineGameOverQuestions {
public:
    using ErrorCallback = std::function<void(std::optional<kit::Error>)>;

    virtual ~OnlineGameOverQuestions() = default;
    virtual bool isOpponentAFriend() const = 0;
    /// Whether the local participant's outcome is a win.
    virtual bool hasLocalPlayerWon() const = 0;
    /// Whether the local participant lost by letting the turn's time run out.
    virtual bool hasLocalPlayerRunOutOfTime() const { return false; }
    /// Whether the local player created the match (the other one sees the board turned).
    virtual bool isCurrentPlayerCreator() const = 0;
    /// The other participant's side of the game, whichever seat it has.
    virtual std::shared_ptr<Player> opponentPlayer() const = 0;
    /// The player's rating change at the match's end; none before it, or for a player of another game.
    virtual std::optional<ELOScore> eloScoreOfPlayer(const Player& player) const = 0;
    /// A friend-request composer addressed to the opponent; none while signed out or without one. It
    /// dismisses itself when done.
    virtual std::shared_ptr<kit::ViewController> friendRequestComposer() const = 0;
    /// Quits the match and removes the game; the completion (optional) gets the error, once.
    virtual void forfeit(ErrorCallback completion) = 0;
    /// Removes the match and the game; the completion (optional) gets the error, once.
    virtual void remove(ErrorCallback completion) = 0;
};

} // namespace velmora
