#include "app/home/GameScreens.h"

#include "app/home/GamesMenuViewController.h"
#include "app/settings/SettingsViewController.h"
#include "core/store/Game.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/screens/GameViewController.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "online/dialogs/DeclinedAlertView.h"
#include "online/dialogs/InviteAlertView.h"
#include "online/game/OnlineGame.h"

namespace velmora::GameScreens {

std::shared_ptr<kit::ViewController> screenForGame(const std::shared_ptr<Game>& game) {
    if (!game) return nullptr;
    if (game->mode() == GameModeOnline) {
        // Only a game bound to its match can be played online.
        if (!std::dynamic_pointer_cast<OnlineGame>(game)) return nullptr;
        return OnlineGameViewController::initWithGame(game);
    }
    return GameViewController::initWithGame(game);
}

std::shared_ptr<kit::ViewController> screenForNewGame(GameMode mode, bool aiFirst, std::uint64_t aiLevel,
                                                      double aiDelay) {
    return GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(mode, aiFirst, aiLevel,
                                                                                 aiDelay);
}

void showGameOverAlert(const std::shared_ptr<Game>& game,
                       const std::shared_ptr<GamesMenuViewController>& home) {
    if (!game) return;
    auto alert = GameOverAlertView::initWithGameFromGameList(game, true);
    alert->setGameOverDelegate(home);
    alert->show();
}

void showDeclinedAlert(const std::shared_ptr<OnlineGame>& game) {
    auto alert = DeclinedAlertView::make();
    alert->setGame(game);
    alert->show();
}

void showInviteAlert(const std::shared_ptr<OnlineGame>& game,
                     std::weak_ptr<InviteAlertViewDelegate> delegate) {
    auto alert = InviteAlertView::initWithGamePlayer(game, game->opponent());
    alert->setInviteDelegate(std::move(delegate));
    alert->show();
}

std::shared_ptr<kit::ViewController> settingsScreen() {
    return std::make_shared<SettingsViewController>();
}

} // namespace velmora::GameScreens
