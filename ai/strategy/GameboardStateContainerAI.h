#pragma once

#include "core/board/GameboardStateContainer.h"
#include "core/board/Play.h"

// What a target board says about one play.
namespace velmora::GameboardStateContainerAI {

// A special play is held when the square has that rampart; a regular play when the square holds the
// player's tile. Any other kind is not held.
bool containsPlayForPlayerTurn(const GameboardStateContainer& container, const Play& play, unsigned playerTurn);

} // namespace velmora::GameboardStateContainerAI
