#pragma once

#include "core/store/Game.h"
#include "online/game/OnlineCompletion.h"

namespace velmora {

class OnlineGame;

/// Invitations of an online match: the invited player's answer, and the rematch that invites the same
/// opponent to a new match. Main thread only; nothing is called back once the game is gone.
namespace OnlineInvitations {

/// The game tells its update once the answer is complete, whatever its outcome.
void acceptInvite(OnlineGame& game, OnlineErrorCallback completion);
/// A declined match has nothing left to show: its game is removed.
void declineInvite(OnlineGame& game, OnlineErrorCallback completion);
/// A new match inviting the game's opponent, added to the games' list.
void restartGame(const OnlineGame& game, const Game::RestartCallback& callback);

} // namespace OnlineInvitations
} // namespace velmora
