/*
 * Tells whether a target board already shows a play's outcome, comparing the rampart for special
 * plays and the owner's tile for regular ones.
 */
#include "ai/strategy/GameboardStateContainerAI.h"

#include "core/board/BoardValues.h"

namespace velmora::GameboardStateContainerAI {

bool containsPlayForPlayerTurn(const GameboardStateContainer& container, const Play& play, unsigned playerTurn) {
    switch (play.kind) {
    case PlayKindSpecial:
        return container.subStateAtPosition(play.position) == play.subState;
    case PlayKindRegular:
        return container.stateAtPosition(play.position) == ownTileForPlayerTurn(playerTurn);
    // Unknown kinds never match.
    default:
        return false;
    }
}

} // namespace velmora::GameboardStateContainerAI
