/*
 * Tests Gameboard as a grid of tiles kept over a state container. The tests cover building and
 * rebuilding that grid, lookups off the grid, writes that reach both the container and the tile
 * and post notifications, play checks with no ruler, taps routed through a ruler, and restart from
 * the bundled start board. Most tests build a bare board with makeWithGameboard; only the tap test
 * wires a full LocalGame.
 */
#include "GameTestSupport.h"

#include "core/board/BoardValues.h"
#include "core/rules/PlayCheck.h"

#include <filesystem>

namespace velmora::test {
namespace {

using GameboardTest = GameTest;

TEST_F(GameboardTest, TilesFollowTheRecordAndItsSide) {
    // The three-row picture gives a 3 x 3 grid: b^ sits at (1, 0) with an up rampart, and the '!'
    // on the last cell makes (2, 2) unfortifiable.
    auto gameboard = Gameboard::makeWithGameboard(boardFromPicture({". b^ B", "a . .", "A . .!"}));
    // tiles() holds one column per x, each with one tile per y.
    ASSERT_EQ(gameboard->tiles().size(), 3u);
    auto stolen = gameboard->tileAtPosition(makeTilePosition(1, 0));
    ASSERT_TRUE(stolen);
    EXPECT_EQ(stolen->position(), makeTilePosition(1, 0));
    EXPECT_EQ(stolen->state(), TileStatePlayer2);
    EXPECT_EQ(stolen->subState(), TileSubStateRampartUp);
    EXPECT_EQ(gameboard->tileAtPosition(makeTilePosition(2, 2))->type(), TileTypeUnfortifiable);
    // Each tile reports to the board that built it.
    EXPECT_EQ(stolen->modelDelegate().get(), gameboard.get());

    // Swapping in a 5 x 5 container rebuilds the grid to the new side.
    gameboard->setGameboardStateContainer(kingsOnlyBoard());
    ASSERT_EQ(gameboard->tiles().size(), 5u);
    for (const auto& column : gameboard->tiles()) EXPECT_EQ(column.size(), 5u);
    EXPECT_EQ(gameboard->tileAtPosition(makeTilePosition(4, 0))->state(), TileStateKingPlayer2);
}

TEST_F(GameboardTest, TileAtPositionOffTheGridIsNone) {
    auto gameboard = Gameboard::makeWithGameboard(kingsOnlyBoard());
    // Each edge is tried one step out, both past the side and below zero.
    for (auto position : {makeTilePosition(5, 0), makeTilePosition(-1, 2), makeTilePosition(0, 5),
                          makeTilePosition(2, -1)})
        EXPECT_FALSE(gameboard->tileAtPosition(position)) << int(position.x) << "," << int(position.y);
    EXPECT_TRUE(gameboard->tileAtPosition(makeTilePosition(4, 4)));
}

TEST_F(GameboardTest, PlaysReachRecordAndTileTogether) {
    auto gameboard = Gameboard::makeWithGameboard(kingsOnlyBoard());
    NotificationLog log;
    const auto square = makeTilePosition(1, 4);
    // With animation off and zero delay, the write and its notification happen at once; the final
    // true marks the tile as just played.
    gameboard->setTileStateAtPositionAnimatedDelayJustPlayed(TileStatePlayer1, square, false, 0, true);
    gameboard->setTileSubStateAtPositionAnimatedDelay(TileSubStateRampartRight, square, false, 0);
    EXPECT_EQ(gameboard->tileStateAtPosition(square), TileStatePlayer1);
    EXPECT_EQ(gameboard->tileSubStateAtPosition(square), TileSubStateRampartRight);
    EXPECT_TRUE(gameboard->tileAtPosition(square)->hasBeenJustPlayed());
    // One notification is posted per write, the state change before the substate change.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"TileStateChanged", "TileSubStateChanged"}));

    // Off the board nothing is written and nothing posted.
    gameboard->setTileStateAtPositionAnimatedDelayJustPlayed(TileStatePlayer1, makeTilePosition(7, 1), false, 0, false);
    // The count is still two because the write at (7, 1), off the grid, posted nothing.
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(GameboardTest, WithoutRulerEveryPlayIsRefused) {
    auto gameboard = Gameboard::makeWithGameboard(kingsOnlyBoard());
    // Without a ruler, a regular play is reported as not adjacent even beside player 1's king at
    // (0, 4), and a special play is reported as unfortifiable.
    EXPECT_EQ(gameboard->canRegularPlayAtPosition(makeTilePosition(1, 4)), RegularPlayCheckNotAdjacent);
    EXPECT_EQ(gameboard->canSpecialPlayAtPosition(makeTilePosition(1, 4)), SpecialPlayCheckUnfortifiable);
    EXPECT_FALSE(gameboard->currentPlayer());
    // Playing there anyway leaves the square empty.
    gameboard->regularPlayAtPosition(makeTilePosition(1, 4));
    EXPECT_EQ(gameboard->tileStateAtPosition(makeTilePosition(1, 4)), TileStateEmpty);
}

TEST_F(GameboardTest, TapOnTheBoardPlaysThroughTheRuler) {
    auto local = LocalGame::make();
    // (1, 4) is beside player 1's king, so the tap becomes a regular play and leaves the player
    // one play.
    local.gameboard->tileAtPosition(makeTilePosition(1, 4))->tileTapped();
    EXPECT_EQ(local.stateAt(1, 4), TileStatePlayer1);
    EXPECT_EQ(local.player1().playsLeft(), 1u);

    NotificationLog log;
    local.gameboard->tileAtPosition(makeTilePosition(3, 0))->tileTapped(); // next to nothing of player 1
    // A refused play posts only a game notification and writes nothing.
    EXPECT_EQ(log.names(), std::vector<std::string>{"GameNotification"});
    EXPECT_EQ(local.stateAt(3, 0), TileStateEmpty);
}

TEST_F(GameboardTest, RestartPutsTheStartBoardBack) {
    auto gameboard = Gameboard::make();
    // With no argument the default bundle is read; if that load fails the test stops and prints
    // the error message.
    const auto startBoard = Gameboard::loadStartBoard();
    ASSERT_TRUE(startBoard.ok()) << startBoard.error().message;
    gameboard->setTileStateAtPositionAnimatedDelayJustPlayed(TileStatePlayer1, makeTilePosition(1, 1), false, 0,
                                                             false);
    // restart overwrites the square played at (1, 1) with the start board's contents.
    gameboard->restart();
    EXPECT_EQ(*gameboard->gameboardState(), *startBoard.value()->gameboardState());
    EXPECT_EQ(gameboard->tileAtPosition(makeTilePosition(0, 4))->state(), TileStateKingPlayer1);
    EXPECT_EQ(gameboard->tileAtPosition(makeTilePosition(4, 0))->state(), TileStateKingPlayer2);
}

TEST_F(GameboardTest, MissingStartBoardIsAClearError) {
    // A bundle rooted at an empty directory has no start board file, so loading fails and the
    // message names the file it looked for.
    const auto empty = std::filesystem::temp_directory_path() / "velmora-no-start-board";
    std::filesystem::create_directories(empty);
    const kit::Bundle bundle(empty);
    const auto startBoard = Gameboard::loadStartBoard(bundle);
    ASSERT_FALSE(startBoard.ok());
    EXPECT_NE(startBoard.error().message.find("maps/map.json"), std::string::npos);
}

} // namespace
} // namespace velmora::test
