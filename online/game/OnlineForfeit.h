#pragma once

#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineCompletion.h"
#include "online/game/OnlineGameRemoval.h"

namespace velmora {

class OnlineGame;

/// Whether a forfeit reads the match back first or gives up the match as the game holds it.
enum class BeforeForfeit { ReadMatch, TakeMatchAsHeld };

/// Giving up an online match: on the local player's turn the match ends with the opponent as winner;
/// on the opponent's the local player quits out of turn. Main thread only; nothing is called back once
/// the game is gone.
namespace OnlineForfeit {

/// A match read back first and failing to read ends the forfeit.
void forfeitWithOutcomeRemoveUpdateCompletion(OnlineGame& game, kit::MatchOutcome outcome, AfterEnd after,
                                              BeforeForfeit before, OnlineErrorCallback completion);
/// A game kept stays in the list, which is told of the change.
void forfeitWithoutUpdateWithOutcomeRemoveCompletion(OnlineGame& game, kit::MatchOutcome outcome,
                                                     AfterEnd after, OnlineErrorCallback completion);
/// A match whose data cannot be read has no board to end it on: the player quits (in turn passing
/// the turn on with the data as the match holds it), then the match and the game are removed. A
/// player who quit already is only removed.
void quitUnreadableMatchAndRemove(OnlineGame& game, OnlineErrorCallback completion);

} // namespace OnlineForfeit
} // namespace velmora
