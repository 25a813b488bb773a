/*
 * False when the game has no GameRuler; otherwise, whatever that ruler reports.
 */
#include "app/home/GameFinished.h"

#include "core/game/GameRuler.h"
#include "core/store/Game.h"

namespace velmora {

bool isGameFinished(const Game& game) {
    auto ruler = std::dynamic_pointer_cast<GameRuler>(game.ruler());
    return ruler && ruler->isGameFinished();
}

} // namespace velmora
