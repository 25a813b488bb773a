#pragma once

#include "core/store/GameMode.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kit {
class ViewController;
}

namespace velmora {

class Game;
class GamesMenuViewController;
class InviteAlertViewDelegate;
class OnlineGame;

/// The screens and popups the home screen opens, made in one place.
namespace GameScreens {

/// The screen a stored game is played on; none for a game no screen plays yet.
std::shared_ptr<kit::ViewController> screenForGame(const std::shared_ptr<Game>& game);
/// The screen of a brand-new game with these options.
std::shared_ptr<kit::ViewController> screenForNewGame(GameMode mode, bool aiFirst, std::uint64_t aiLevel,
                                                      double aiDelay);
/// Shows the game-over popup of a game of the list, answered by the home screen.
void showGameOverAlert(const std::shared_ptr<Game>& game,
                       const std::shared_ptr<GamesMenuViewController>& home);
/// Shows the popup of an online game whose opponent declined the invitation.
void showDeclinedAlert(const std::shared_ptr<OnlineGame>& game);
/// A match whose data cannot be read: reload, forfeit or remove; `opened` gets the game once read.
void showDamagedMatchAlert(const std::shared_ptr<OnlineGame>& game,
                           std::function<void(const std::shared_ptr<OnlineGame>&)> opened);
/// Shows the popup of an invitation to the local player, whose acceptance the delegate hears of.
void showInviteAlert(const std::shared_ptr<OnlineGame>& game,
                     std::weak_ptr<InviteAlertViewDelegate> delegate);
/// A new settings screen.
std::shared_ptr<kit::ViewController> settingsScreen();

} // namespace GameScreens
} // namespace velmora
