#pragma once

namespace velmora {

class Game;

/// Whether the game's ruler has ended it.
bool isGameFinished(const Game& game);

} // namespace velmora
