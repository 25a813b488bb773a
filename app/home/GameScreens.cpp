#include "app/home/GameScreens.h"

#include "app/home/GamesMenuViewController.h"
#include "app/settings/SettingsViewController.h"
#include "core/store/Game.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/screens/GameViewController.h"

namespace velmora::GameScreens {

std::shared_ptr<kit::ViewController> screenForGame(const std::shared_ptr<Game>& game) {
    // Online games get their own screen with online play.
    if (!game || game->mode() == GameModeOnline) return nullptr;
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

std::shared_ptr<kit::ViewController> settingsScreen() {
    return std::make_shared<SettingsViewController>();
}

} // namespace velmora::GameScreens
