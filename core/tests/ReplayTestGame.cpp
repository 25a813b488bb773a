/*
 * Builds a RecordedGame wired like a new stored game, and wraps the ruler's play calls. make()
 * connects the game, an auto-saving ruler and a gameboard, and installs the board only after
 * initialize(). It then creates the export document and records the starting state at index 0, so
 * a recorded game starts with one state. regular() and special() return whether the ruler applied
 * the play.
 */
#include "ReplayTestGame.h"

namespace velmora::test {

RecordedGame RecordedGame::make(std::shared_ptr<GameboardStateContainer> board,
                                std::shared_ptr<Player> player2) {
    RecordedGame recorded;
    recorded.game = std::make_shared<ReplayTestGame>();
    recorded.ruler = GameRuler::makeAutoSaving();
    recorded.gameboard = std::make_shared<Gameboard>();
    recorded.game->setRuler(recorded.ruler);
    recorded.game->setGameboard(recorded.gameboard);
    recorded.game->setPlayer1(Player::make(0, 2, 4));
    recorded.game->setPlayer2(player2 ? std::move(player2) : Player::make(1, 2, 4));
    recorded.game->initialize();
    recorded.gameboard->setGameboardStateContainer(std::move(board));
    recorded.ruler->setGame(recorded.game);
    recorded.game->document = GameExport::initialExportWithGame(*recorded.game);
    GameExport::addStateAtIndex(*recorded.game, 0);
    return recorded;
}

bool RecordedGame::regular(int x, int y) {
    return ruler->applyPlay(Play{makeTilePosition(x, y), PlayKindRegular, TileSubStateNone});
}

bool RecordedGame::special(int x, int y, std::uint8_t subState) {
    return ruler->applyPlay(Play{makeTilePosition(x, y), PlayKindSpecial, subState});
}

} // namespace velmora::test
