#pragma once

#include "app/home/VLGameStateButton.h"

#include <array>
#include <memory>

namespace velmora {

class OnlineGame;
class Player;

/// An online game of the games list, drawn from the local player's side: the local player is the
/// left avatar in the first colour, the board turned for the player who did not make the match. Each
/// avatar shows its player's small photo once it arrives, the initials until then.
class OnlineGameStateButton : public VLGameStateButton {
public:
    using VLGameStateButton::VLGameStateButton;

    /// The state text of an online game (invitation, declined, result, playing, matching); none
    /// without the opponent's title.
    static std::optional<kit::AttributedString> attributedTitleWithGame(const OnlineGame& game);

    void updateWithGame(const Game& game) override;
    std::optional<kit::AttributedString> stateTextForGame(const Game& game) const override;

private:
    void requestPictures(const Game& game);

    /// The players the avatars show: a photo for a player the button no longer shows (it was reused
    /// for another game) is dropped.
    std::array<std::weak_ptr<Player>, 2> shownPlayers_;
};

} // namespace velmora
