#pragma once

#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineCompletion.h"

namespace velmora {

class OnlineGame;

/// Giving up an online match: on the local player's turn the match ends with the opponent as winner;
/// on the opponent's the local player quits out of turn. Main thread only; nothing is called back once
/// the game is gone.
namespace OnlineForfeit {

/// With `update`, the match is read back first and a failed read ends the forfeit.
void forfeitWithOutcomeRemoveUpdateCompletion(OnlineGame& game, kit::MatchOutcome outcome, bool remove,
                                              bool update, OnlineErrorCallback completion);
/// Without `remove` the game stays in the list, which is told of the change.
void forfeitWithoutUpdateWithOutcomeRemoveCompletion(OnlineGame& game, kit::MatchOutcome outcome, bool remove,
                                                     OnlineErrorCallback completion);

} // namespace OnlineForfeit
} // namespace velmora
