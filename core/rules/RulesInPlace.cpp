#include "core/rules/Rules.h"

namespace velmora {

// Boards the bit sets do not cover (only from bad input) take the change lists. The reference road of
// outcomeWithMasks, bound to it by RulesInPlace.AgreesWithTheChangeLists.
PlayOutcome Rules::outcomeWithChangeLists(const Play& play, unsigned playerTurn,
                                          const GameboardState& gameboardState, GameboardState* after) {
    PlayOutcome outcome;
    applyPlayLastPlayCurrentNodeLastOpponentNodePlayerTurnGameboardStateMaxBonusMovesForCurrentTurnChangesBonusMovesFinishedPlayCaptureKingBlockingSituation(
        play, false, nullptr, nullptr, playerTurn, gameboardState, 2,
        [after](const TileChanges& changes) {
            if (after != nullptr) after->applyChanges(changes);
        },
        [&outcome](unsigned groupCount, unsigned, bool, unsigned capturedCount) {
            outcome.groupCount = groupCount;
            outcome.capturedCount = capturedCount;
        },
        nullptr, [&outcome] { outcome.capturesKing = true; }, [&outcome] { outcome.closesWall = true; });
    return outcome;
}

} // namespace velmora
