/*
 * Wires the players and the board to the ruler and answers whose turn it is from the ruler's turn
 * value.
 */
#include "core/game/BaseGame.h"

#include "core/game/BaseGameRuler.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"

namespace velmora {

BaseGame::~BaseGame() = default;

void BaseGame::initialize() {
    // Missing players are skipped, so an online game can initialize before both players are known.
    for (const auto& player : {player1_, player2_})
        if (player) player->startListeningToGame(*this);
    // The board gets the ruler only if a board is already set.
    if (gameboard_) gameboard_->setRuler(ruler_);
}

// Without a ruler, or with a turn other than 0 or 1, both answers are false.
bool BaseGame::isPlayer1Turn() const { return ruler_ && ruler_->playerTurn() == 0; }
bool BaseGame::isPlayer2Turn() const { return ruler_ && ruler_->playerTurn() == 1; }

std::shared_ptr<Player> BaseGame::currentPlayer() const { return isPlayer1Turn() ? player1_ : player2_; }
std::shared_ptr<Player> BaseGame::otherPlayer() const { return isPlayer2Turn() ? player1_ : player2_; }

} // namespace velmora
