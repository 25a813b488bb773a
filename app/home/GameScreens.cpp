/*
 * Builds the screens and popups the home screen opens for a listed game, a new game or the
 * settings. Listed games are read again from the store before a game screen or game-over popup
 * uses them. A failed read shows an error popup and yields nothing. The online popups take the
 * game exactly as they are given it.
 */
#include "app/home/GameScreens.h"

#include "app/home/GamesMenuViewController.h"
#include "app/settings/SettingsViewController.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/screens/GameViewController.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "online/dialogs/DamagedMatchAlertView.h"
#include "online/dialogs/DeclinedAlertView.h"
#include "online/dialogs/InviteAlertView.h"
#include "online/game/OnlineGame.h"
#include "ui/popups/ErrorAlertView.h"

namespace velmora::GameScreens {

namespace {

// The list holds stored games as their summaries read them: what is played or shown over is the
// game as its file holds it. None, with the reason shown, when the file cannot be read.
std::shared_ptr<Game> gameReadInFull(const std::shared_ptr<Game>& game) {
    // The store returns either the full game or an error, so the error popup is shown here and
    // callers only need to check for null.
    auto full = Services::gameStore()->gameReadInFull(game);
    if (full) return *full;
    ErrorAlertView::show(full.error());
    return nullptr;
}

} // namespace

std::shared_ptr<kit::ViewController> screenForGame(const std::shared_ptr<Game>& listed) {
    auto game = gameReadInFull(listed);
    if (!game) return nullptr;
    // Online games go to the online screen; every other mode goes to the ordinary game screen.
    if (game->mode() == GameModeOnline) {
        // Only a game bound to its match can be played online.
        if (!std::dynamic_pointer_cast<OnlineGame>(game)) return nullptr;
        return OnlineGameViewController::initWithGame(game);
    }
    return GameViewController::initWithGame(game);
}

std::shared_ptr<kit::ViewController> screenForNewGame(GameMode mode, bool aiFirst, std::uint64_t aiLevel,
                                                      double aiDelay) {
    // The screen builds the new game itself from these options, so no store read happens here.
    return GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(mode, aiFirst, aiLevel,
                                                                                 aiDelay);
}

void showGameOverAlert(const std::shared_ptr<Game>& listed,
                       const std::shared_ptr<GamesMenuViewController>& home) {
    auto game = gameReadInFull(listed);
    if (!game) return;
    auto alert = GameOverAlertView::initWithGameFromGameList(game, true);
    // The home screen answers the popup's choices.
    alert->setGameOverDelegate(home);
    alert->show();
}

void showDamagedMatchAlert(const std::shared_ptr<OnlineGame>& game,
                           std::function<void(const std::shared_ptr<OnlineGame>&)> opened) {
    // The factory may return nothing, and then no popup is shown; opened is handed on unchanged.
    if (auto alert = DamagedMatchAlertView::make(game, std::move(opened))) alert->show();
}

void showDeclinedAlert(const std::shared_ptr<OnlineGame>& game) {
    auto alert = DeclinedAlertView::make();
    alert->setGame(game);
    alert->show();
}

void showInviteAlert(const std::shared_ptr<OnlineGame>& game,
                     std::weak_ptr<InviteAlertViewDelegate> delegate) {
    // The popup is given the game's opponent as its player. The delegate is held weakly, so the
    // popup does not keep it alive.
    auto alert = InviteAlertView::initWithGamePlayer(game, game->opponent());
    alert->setInviteDelegate(std::move(delegate));
    alert->show();
}

std::shared_ptr<kit::ViewController> settingsScreen() {
    return std::make_shared<SettingsViewController>();
}

} // namespace velmora::GameScreens
