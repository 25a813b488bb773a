#pragma once

#include "app/home/VLGameStateButton.h"

namespace velmora {

class OnlineGame;

/// An online game of the games list, drawn from the local player's side: the local player is the
/// left avatar in the first colour, the board turned for the player who did not make the match.
class OnlineGameStateButton : public VLGameStateButton {
public:
    using VLGameStateButton::VLGameStateButton;

    /// The state text of an online game (invitation, declined, result, playing, matching); none
    /// without the opponent's title.
    static std::optional<kit::AttributedString> attributedTitleWithGame(const OnlineGame& game);

    void updateWithGame(const Game& game) override;
    std::optional<kit::AttributedString> stateTextForGame(const Game& game) const override;
};

} // namespace velmora
