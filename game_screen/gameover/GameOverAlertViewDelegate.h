#pragma once

#include <cstddef>

namespace velmora {

class GameOverAlertView;

/// Who answers the game-over popup's buttons that the popup does not carry out itself.
class GameOverAlertViewDelegate {
public:
    virtual ~GameOverAlertViewDelegate() = default;
    virtual void playAgainTappedAtIndex(GameOverAlertView& alert, std::size_t index) = 0;
    virtual void sendFriendRequestTappedAtIndex(GameOverAlertView& alert, std::size_t index) = 0;
    virtual void replayButtonTappedAtIndex(GameOverAlertView& alert, std::size_t index) = 0;
    virtual void backToMenuButtonTappedAtIndex(GameOverAlertView& alert, std::size_t index) = 0;
    /// A forfeit started from the popup has succeeded (the popup is already dismissed).
    virtual void didForfeitGame() {}
};

} // namespace velmora
