/*
 * Builds the tutorial's two-player game on a step's board with a TutorialGameRuler, and keeps its
 * turn and board in step with the script.
 */
#include "tutorial/game/TutorialGame.h"

#include "core/game/Gameboard.h"

namespace velmora {

std::shared_ptr<TutorialGame> TutorialGame::initWithStep(const TutorialStep* step) {
    auto game = std::make_shared<TutorialGame>();
    // A null step gets a fresh, empty state container.
    game->setGameboard(Gameboard::makeWithGameboard(step ? step->gameboardState()
                                                         : std::make_shared<GameboardStateContainer>()));
    auto ruler = std::make_shared<TutorialGameRuler>();
    game->setRuler(ruler);
    ruler->setGame(game);
    game->setPlayer1(Player::make<TutorialPlayer>(0, 2, 4));
    game->setPlayer2(Player::make<TutorialPlayer>(1, 2, 4));
    game->initialize();
    return game;
}

void TutorialGame::updateWithTutorialStep(const TutorialStep& step) {
    if (ruler()) ruler()->setPlayerTurn(step.playerTurn());
    if (gameboard()) gameboard()->setGameboardStateContainer(step.gameboardState());
}

std::shared_ptr<TutorialGameRuler> TutorialGame::tutorialRuler() const {
    // Null when the ruler is missing or is not a TutorialGameRuler.
    return std::dynamic_pointer_cast<TutorialGameRuler>(ruler());
}

} // namespace velmora
