/*
 * Builds the names the games list shows. Local and computer games rebuild them from turn or level
 * in the current language; every other mode keeps the player's stored titles.
 */
#include "app/home/ListedPlayerNames.h"

#include "ai/player/AIPlayer.h"
#include "core/game/Player.h"
#include "core/store/Game.h"

namespace velmora {

bool ListedPlayerNames::isNamedByTurn(const Game& game) {
    return game.mode() == GameModeLocal || game.mode() == GameModeAI;
}

std::string ListedPlayerNames::title(const Game& game, const Player& player) {
    if (!isNamedByTurn(game)) return player.title();
    // A computer player is named by its level, any other player by its turn.
    if (const auto* computer = dynamic_cast<const AIPlayer*>(&player))
        return AIPlayer::titleForLevel(computer->level());
    return Player::titleForTurn(player.playerTurn());
}

std::string ListedPlayerNames::shortTitle(const Game& game, const Player& player) {
    return isNamedByTurn(game) ? Player::shortTitleForTurn(player.playerTurn()) : player.shortTitle();
}

} // namespace velmora
