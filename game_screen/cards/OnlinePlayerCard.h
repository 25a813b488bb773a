#pragma once

#include "game_screen/cards/DefaultPlayerCard.h"

namespace velmora {

/// The card of an online player: it also shows the player's photo once it arrives, and the initials
/// while there is none.
class OnlinePlayerCard : public DefaultPlayerCard {
public:
    /// Which of the player's two photo sizes to ask for.
    bool isSmall() const { return small_; }
    void setSmall(bool small) { small_ = small; }

    void setPlayer(const std::shared_ptr<Player>& player) override;
    /// Asks the player for its photo again (a player who joined since).
    void refreshPicture();

private:
    bool small_ = false;
};

} // namespace velmora
