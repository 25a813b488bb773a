/*
 * Builds and runs the game-over popup for one game. initWithGameFromGameList gets the button
 * actions and titles from GameOverHelper, makes the popup its own button delegate, and then sets
 * the game, which fills in the title, portrait and colour. A tap is looked up by index in the
 * fixed action list. Play again, friend request, replay and back to menu go to the weak game-over
 * delegate, while remove and forfeit are carried out here. Online removal and forfeit run with a
 * spinner on the button and hold the popup only weakly, so a popup closed in the meantime is not
 * kept alive.
 */
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/RemoveGameAlertView.h"

#include "core/game/GameRuler.h"
#include "core/game/Player.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"

namespace velmora {

namespace {

// False when the game's ruler is not a GameRuler, so such a game counts as still running.
bool gameIsFinished(const Game& game) {
    auto ruler = std::dynamic_pointer_cast<GameRuler>(game.ruler());
    return ruler && ruler->isGameFinished();
}

// Null for no game, or for a game that does not answer the online questions; a null result rules
// out remote removal and forfeit.
OnlineGameOverQuestions* onlineSideOf(const std::shared_ptr<Game>& game) {
    return game ? dynamic_cast<OnlineGameOverQuestions*>(game.get()) : nullptr;
}

std::shared_ptr<Player> opponentOf(const Game& game) {
    // The opponent sits in player 1's seat when it created the match.
    const auto* online = dynamic_cast<const OnlineGameOverQuestions*>(&game);
    return online ? online->opponentPlayer() : game.player2();
}

} // namespace

std::shared_ptr<GameOverAlertView> GameOverAlertView::initWithGameFromGameList(std::shared_ptr<Game> game,
                                                                               bool fromGameList) {
    std::vector<GameOverButtonType> types;
    std::vector<std::string> titles;
    // With no game the popup is built with no buttons and no actions.
    if (game) {
        types = GameOverHelper::typesForGameFromGameList(*game, fromGameList);
        for (GameOverButtonType type : types)
            titles.push_back(GameOverHelper::titleForType(type).value_or(""));
    }
    auto alert = std::make_shared<GameOverAlertView>(titles, std::move(types), fromGameList);
    // The popup answers its own buttons, so taps reach buttonTappedAtIndex below.
    alert->setPlayerAlertViewDelegate(alert);
    alert->setGame(std::move(game));
    return alert;
}

GameOverAlertView::GameOverAlertView(const std::vector<std::string>& titles,
                                     std::vector<GameOverButtonType> types, bool fromGameList)
    : VLPlayerAlertView(titles)
    , fromGameList_(fromGameList)
    , buttonTypes_(std::move(types)) {
    // Interactive dismissal is allowed only when the popup is shown from the games list.
    setInteractiveDismissAllowed(fromGameList);
}

void GameOverAlertView::setGame(std::shared_ptr<Game> game) {
    game_ = std::move(game);
    // A null game leaves the title, player and colour as they were.
    if (!game_) return;
    setTitle(GameEndTitle::endTitle(*game_));
    setPlayer(playerForGame(*game_));
    setPlayerColor(playerColorForGame(*game_));
}

std::optional<GameOverButtonType> GameOverAlertView::typeAtIndex(std::size_t index) const {
    if (index >= buttonTypes_.size()) return std::nullopt;
    return buttonTypes_[index];
}

// An online game shows the opponent and a finished AI game shows player 2; otherwise the current
// player is shown, the same player endTitle names as winner of a finished local game.
std::shared_ptr<Player> GameOverAlertView::playerForGame(const Game& game) {
    if (game.mode() == GameModeOnline) return opponentOf(game);
    if (game.mode() == GameModeAI && gameIsFinished(game)) return game.player2();
    return game.currentPlayer();
}

// Follows playerForGame's cases: the style sheet's player 2 colour where the opponent or player 2
// is shown, else the theme colour for the current player's turn, with turn 0 when there is no
// current player.
std::optional<kit::Color> GameOverAlertView::playerColorForGame(const Game& game) {
    const bool showsPlayer2 =
        game.mode() == GameModeOnline || (game.mode() == GameModeAI && gameIsFinished(game));
    if (showsPlayer2) return StyleSheet::sharedInstance()->player2Color();
    auto current = game.currentPlayer();
    return ThemeHandler::sharedInstance()->playerColor(current ? static_cast<unsigned>(current->playerTurn()) : 0);
}

std::optional<kit::Color> GameOverAlertView::playerColor() const {
    // A colour set on the base popup wins; otherwise the colour follows the shown player's turn,
    // using turn 0 when no player is shown.
    if (auto color = VLPlayerAlertView::playerColor()) return color;
    auto shown = player();
    return ThemeHandler::sharedInstance()->playerColor(shown ? static_cast<unsigned>(shown->playerTurn()) : 0);
}

kit::ImagePtr GameOverAlertView::iconForButtonAtIndex(std::size_t index) {
    auto type = typeAtIndex(index);
    if (!type) return nullptr;
    // Icons take player 1's colour except in a local game, where they take the shown player's
    // colour.
    std::optional<kit::Color> tint = StyleSheet::sharedInstance()->player1Color();
    if (game_ && game_->mode() == GameModeLocal) tint = playerColor();
    return GameOverHelper::iconForButtonTypeColor(*type, tint);
}

bool GameOverAlertView::shouldPlaySoundForButtonAtIndex(std::size_t index) {
    // Only play again is silent; an index past the end gives no type, which differs from play
    // again, so a sound plays.
    return typeAtIndex(index) != GameOverButtonTypePlayAgain;
}

void GameOverAlertView::buttonTappedAtIndex(std::size_t index) {
    // The action was fixed when the button was made; past the end nothing happens.
    auto type = typeAtIndex(index);
    if (!type) return;
    auto listener = gameOverDelegate();
    switch (*type) {
    case GameOverButtonTypePlayAgain:
        if (listener) listener->playAgainTappedAtIndex(*this, index);
        break;
    case GameOverButtonTypeSendFriendRequest:
        if (listener) listener->sendFriendRequestTappedAtIndex(*this, index);
        break;
    case GameOverButtonTypeWatchReplay:
        if (listener) listener->replayButtonTappedAtIndex(*this, index);
        break;
    case GameOverButtonTypeBackToMenu:
        if (listener) listener->backToMenuButtonTappedAtIndex(*this, index);
        break;
    case GameOverButtonTypeRemove:
        removeGame(index);
        break;
    case GameOverButtonTypeForfeit:
        forfeit(index);
        break;
    }
}

void GameOverAlertView::removeGame(std::size_t index) {
    if (!game_) return;
    // Asked first: the game and its replay go for good. This popup waits under the question.
    std::weak_ptr<GameOverAlertView> weak = std::static_pointer_cast<GameOverAlertView>(shared_from_this());
    RemoveGameAlertView::ask(game_, [weak, index] {
        if (auto popup = weak.lock()) popup->removeGameConfirmed(index);
    });
}

void GameOverAlertView::removeGameConfirmed(std::size_t index) {
    if (!game_) return;
    // An online game is removed remotely with the button's spinner on, and the popup closes only
    // if that succeeds; any other game is deleted from the store and the popup closes at once.
    if (auto* online = onlineSideOf(game_)) {
        setLoadingAtIndex(true, index);
        online->remove(closeOnSuccess(index, false));
        return;
    }
    Services::gameStore()->deleteGame(game_);
    dismiss();
}

void GameOverAlertView::forfeit(std::size_t index) {
    // Only an online game can be forfeited; for any other game, or with no game, the tap does
    // nothing.
    auto* online = onlineSideOf(game_);
    if (!online) return;
    setLoadingAtIndex(true, index);
    online->forfeit(closeOnSuccess(index, true));
}

OnlineGameOverQuestions::ErrorCallback GameOverAlertView::closeOnSuccess(std::size_t index, bool forfeited) {
    std::weak_ptr<GameOverAlertView> weak = std::static_pointer_cast<GameOverAlertView>(shared_from_this());
    // A failed match action leaves the popup open, its button usable again.
    return [weak, index, forfeited](std::optional<kit::Error> error) {
        // The spinner is reset and the error shown even when the popup is already gone; dismissal
        // and the forfeit notice need both a live popup and no error.
        auto popup = weak.lock();
        if (popup) popup->setLoadingAtIndex(false, index);
        ErrorAlertView::show(error);
        if (error || !popup) return;
        popup->dismiss();
        if (!forfeited) return;
        if (auto listener = popup->gameOverDelegate()) listener->didForfeitGame();
    };
}

} // namespace velmora
