#include "game_screen/screens/OnlineGameViewController.h"

#include "core/game/GameRuler.h"
#include "core/game/Player.h"
#include "core/store/Game.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "game_screen/screens/OnlineMatchGame.h"
#include "kit/foundation/Log.h"
#include "kit/views/NavigationController.h"
#include "ui/popups/ErrorAlertView.h"

namespace velmora {

std::shared_ptr<OnlineGameViewController> OnlineGameViewController::initWithGame(std::shared_ptr<Game> game) {
    auto screen = std::make_shared<OnlineGameViewController>();
    screen->setGame(std::move(game));
    return screen;
}

std::shared_ptr<OnlineGameViewController> OnlineGameViewController::onlineSelf() {
    return std::static_pointer_cast<OnlineGameViewController>(shared_from_this());
}

OnlineMatchGame* OnlineGameViewController::onlineGame() const {
    auto current = game();
    return current ? dynamic_cast<OnlineMatchGame*>(current.get()) : nullptr;
}

bool OnlineGameViewController::isCurrentPlayerCreator() const {
    auto current = game();
    const auto* questions = current ? dynamic_cast<const OnlineGameOverQuestions*>(current.get()) : nullptr;
    return !questions || questions->isCurrentPlayerCreator();
}

void OnlineGameViewController::viewWillAppear(bool animated) {
    GameViewController::viewWillAppear(animated);
    std::weak_ptr<OnlineGameViewController> weak = onlineSelf();
    updateObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        OnlineMatchGame::kDidUpdateNotification, nullptr, [weak](const kit::Notification& notification) {
            if (auto screen = weak.lock()) screen->didUpdateGame(notification);
        });
}

void OnlineGameViewController::viewDidDisappear(bool animated) {
    GameViewController::viewDidDisappear(animated);
    updateObservation_.reset();
}

void OnlineGameViewController::endOfGame(const Player& winner) {
    auto current = game();
    if (current) {
        pendingWinner_ = winner.playerTurn() == 0 ? current->player1() : current->player2();
    }
    endMatch();
}

void OnlineGameViewController::endMatch() {
    auto* online = onlineGame();
    if (!online || endingMatch_) return;
    endingMatch_ = true;
    std::weak_ptr<OnlineGameViewController> weak = onlineSelf();
    online->endWithCompletion([weak](std::optional<kit::Error> error) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->endingMatch_ = false;
        if (error) {
            // The match is not over for the service yet: say so, and try again once the player closes
            // the popup.
            kit::logError(error->message);
            auto alert = std::make_shared<ErrorAlertView>(error);
            alert->setDelegate(screen);
            screen->endErrorAlert_ = alert;
            alert->show();
            return;
        }
        if (auto winner = screen->pendingWinner_) screen->endOfGameStatistics(*winner);
        screen->pendingWinner_.reset();
        screen->showGameOverScreen();
    });
}

void OnlineGameViewController::alertViewDidDismiss(VLAlertView& alert) {
    if (&alert != endErrorAlert_.get()) return;
    endErrorAlert_.reset();
    endMatch();
}

void OnlineGameViewController::didUpdateGame(const kit::Notification& notification) {
    auto current = game();
    auto* online = onlineGame();
    const auto* sender = static_cast<const BaseGame*>(notification.sender);
    const auto* updated = sender ? dynamic_cast<const OnlineMatchGame*>(sender) : nullptr;
    if (!current || !online || !updated || updated->matchID() != online->matchID()) return;
    refreshPlayerHighlight();
    refreshJustPlayed();
    auto ruler = std::dynamic_pointer_cast<GameRuler>(current->ruler());
    if (ruler && ruler->isGameFinished()) pushGameOverScreen();
}

// The match ended elsewhere: the game-over screen opens without sound or statistics, once.
void OnlineGameViewController::pushGameOverScreen() {
    auto navigation = navigationController();
    if (!navigation) return;
    for (const auto& screen : navigation->viewControllers())
        if (std::dynamic_pointer_cast<GameOverViewController>(screen)) return;
    auto gameOver = GameOverViewController::initWithGame(game());
    gameOver->setGameController(onlineSelf());
    navigation->pushViewController(gameOver, true);
}

} // namespace velmora
