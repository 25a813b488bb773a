#pragma once

#include "core/game/Player.h"

namespace velmora {

/// A side of the tutorial game: the user plays player 1; player 2's plays are scripted.
class TutorialPlayer : public Player {
public:
    using Player::Player;
    bool allowUserInteraction() const override { return playerTurn() == 0; }
};

} // namespace velmora
