#pragma once

#include <optional>
#include <string>

namespace velmora {

class Game;

/// The match an online game stands for; none for any other game.
std::optional<std::string> matchIDOfGame(const Game& game);

} // namespace velmora
