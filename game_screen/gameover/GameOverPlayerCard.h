#pragma once

#include "core/rating/ELOScore.h"
#include "game_screen/cards/BasePlayerCard.h"

#include <memory>
#include <optional>

namespace velmora {

class ELOLabel;

/// A player's card on the game-over screen: the card with, for a rated player, the rating label under
/// its row, in the card's colour.
class GameOverPlayerCard : public BasePlayerCard {
public:
    GameOverPlayerCard();
    /// An online player shows its photo here too.
    void setPlayer(const std::shared_ptr<Player>& player) override;
    void layoutSubviews() override;
    const std::optional<ELOScore>& score() const { return score_; }
    /// Only a rated (online) player has one; without it the card keeps the plain layout.
    void setScore(std::optional<ELOScore> score);
    void toggleContent();
    void hideScoreAnimated(bool animated);
    void showScoreAnimated(bool animated);
    const std::shared_ptr<ELOLabel>& eloLabel() const { return eloLabel_; }

private:
    void fadeScore(double alpha, bool animated);

    std::shared_ptr<ELOLabel> eloLabel_;
    std::optional<ELOScore> score_;
};

} // namespace velmora
