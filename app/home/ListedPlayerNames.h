#pragma once

#include <string>

namespace velmora {

class Game;
class Player;

/// The names the games list shows for the players of a game on this machine, made from the game's
/// own data in the current language: the names stored with a game are those of the language it began
/// in. An online player keeps the name it has.
class ListedPlayerNames {
public:
    static std::string title(const Game& game, const Player& player);
    static std::string shortTitle(const Game& game, const Player& player);

private:
    static bool isNamedByTurn(const Game& game);
};

} // namespace velmora
