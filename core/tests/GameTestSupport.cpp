/*
 * Builds the shared fixtures for the game tests: boards parsed from text pictures, a log of posted
 * notifications, a fully wired two-player game, and per-test handling of the run loop and event
 * queue. boardFromPicture turns each row's space-separated cells into state, rampart and type
 * writes on a fresh container. LocalGame::make wires a BaseGame, a ruler and a Gameboard, and lays
 * the board in only after the players are set and the game is initialized. GameTest switches the
 * shared run loop to a virtual clock before each test and runs it until idle after each test,
 * emptying the shared event handler queue both times.
 */
#include "GameTestSupport.h"

#include "core/board/BoardValues.h"

#include <cstring>
#include <sstream>

namespace velmora::test {

namespace {

// Any character other than the four piece letters, '.' included, yields an empty tile.
std::uint8_t pieceFromChar(char c) {
    switch (c) {
    case 'A': return TileStateKingPlayer1;
    case 'B': return TileStateKingPlayer2;
    case 'a': return TileStatePlayer1;
    case 'b': return TileStatePlayer2;
    default: return TileStateEmpty;
    }
}

// This is only ever given a cell's second character, and an unknown one, such as the '!' in "a!",
// yields no substate.
std::uint8_t rampartFromChar(char c) {
    switch (c) {
    case '^': return TileSubStateRampartUp;
    case 'v': return TileSubStateRampartDown;
    case '<': return TileSubStateRampartLeft;
    case '>': return TileSubStateRampartRight;
    case '*': return TileSubStateRampartNoSide;
    default: return TileSubStateNone;
    }
}

} // namespace

std::shared_ptr<GameboardStateContainer> boardFromPicture(const std::vector<const char*>& rows) {
    auto container = std::make_shared<GameboardStateContainer>();
    auto& state = *container->gameboardState();
    // The side length comes from the number of rows alone, so a picture is expected to have as
    // many cells in each row as it has rows.
    state.tileNumberBySide = static_cast<std::uint8_t>(rows.size());
    int y = 0;
    for (const char* row : rows) {
        std::istringstream cells(row);
        std::string cell;
        int x = 0;
        // Cells are split on whitespace, so x counts cells, not characters: in "a> . B" the B
        // lands at x 2.
        while (cells >> cell) {
            const TilePosition position = makeTilePosition(x, y);
            state.setStateAtPosition(pieceFromChar(cell[0]), position);
            if (cell.size() > 1) state.setSubStateAtPosition(rampartFromChar(cell[1]), position);
            // The '!' is tested as the last character, so "a!" marks the square unfortifiable and
            // also gets no substate from its second character, while "a^!" sets both the rampart
            // and the type.
            if (cell.back() == '!') state.setTypeAtPosition(TileTypeUnfortifiable, position);
            ++x;
        }
        ++y;
    }
    return container;
}

std::shared_ptr<GameboardStateContainer> kingsOnlyBoard() {
    // Row 0 is drawn first, so B sits at (4, 0) and A at (0, 4).
    return boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". . . . .", "A . . . ."});
}

NotificationLog::NotificationLog() {
    auto& center = kit::NotificationCenter::sharedInstance();
    for (const char* name : {"TileStateChanged", "TileSubStateChanged", "GameNotification",
                             "PlayerTurnWillChangeNotification", "PlayerTurnDidChangeNotification",
                             "EndOfGameNotification", "GameActivenessChanged", "kGameStoreValueChanged",
                             "GameNotSavedNotification"}) {
        // Each observation is kept for the log's lifetime, and its handler appends to entries in
        // posting order.
        observations_.push_back(center.addObserver(name, nullptr, [this](const kit::Notification& notification) {
            entries.push_back({notification.name, notification.sender, notification.userInfo});
        }));
    }
}

std::vector<std::string> NotificationLog::names() const {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

LocalGame LocalGame::make(std::shared_ptr<GameboardStateContainer> board, std::shared_ptr<Player> player2,
                          std::shared_ptr<GameRuler> ruler) {
    LocalGame local;
    local.game = std::make_shared<BaseGame>();
    // When no ruler is passed in, an auto-saving one is made.
    local.ruler = ruler ? std::move(ruler) : GameRuler::makeAutoSaving();
    // The board is laid after the players listen, so that their counts start from it.
    local.gameboard = std::make_shared<Gameboard>();
    local.game->setRuler(local.ruler);
    local.game->setGameboard(local.gameboard);
    local.game->setPlayer1(Player::make(0, 2, 4));
    // Player 1 is always side 0; player 2 defaults to side 1 with the same arguments as player 1.
    local.game->setPlayer2(player2 ? std::move(player2) : Player::make(1, 2, 4));
    local.game->initialize();
    local.gameboard->setGameboardStateContainer(std::move(board));
    local.ruler->setGame(local.game);
    local.ruler->setDelegate(local.screen);
    return local;
}

// Wraps the coordinates in a regular Play with no substate and returns whether the ruler applied
// it.
bool LocalGame::regular(int x, int y) {
    return ruler->applyPlay(Play{makeTilePosition(x, y), PlayKindRegular, TileSubStateNone});
}

bool LocalGame::special(int x, int y, std::uint8_t subState) {
    return ruler->applyPlay(Play{makeTilePosition(x, y), PlayKindSpecial, subState});
}

std::uint8_t LocalGame::stateAt(int x, int y) const { return gameboard->tileStateAtPosition(makeTilePosition(x, y)); }
std::uint8_t LocalGame::subStateAt(int x, int y) const {
    return gameboard->tileSubStateAtPosition(makeTilePosition(x, y));
}

void GameTest::SetUp() {
    // With the virtual clock, delayed work runs when the loop is driven, for example by drain,
    // rather than after real time passes.
    kit::RunLoop::sharedInstance().useVirtualClock();
    Services::gameEventHandlerQueue()->reset();
}

void GameTest::TearDown() {
    // Running until idle first lets work still pending from this test finish before the queue is
    // emptied for the next test.
    kit::RunLoop::sharedInstance().runUntilIdle();
    Services::gameEventHandlerQueue()->reset();
}

} // namespace velmora::test
