#include "GameTestSupport.h"

#include "core/board/BoardValues.h"

namespace velmora::test {
namespace {

struct Step {
    int x, y;
    std::uint8_t kind, subState;
    std::uint64_t turnAfter;
    std::uint64_t left1, left2; // plays left after the play (and its turn end)
    std::uint64_t extra1, extra2; // extra plays for the next turn
};

constexpr std::uint8_t R = PlayKindRegular;
constexpr std::uint8_t S = PlayKindSpecial;

// A local game on the start board: a capture that earns an extra play and repeats the opponent's
// play (which gives it one), three-play turns, a rampart, and the king taken on the last play of a
// turn.
const Step wholeGame[] = {
    {1, 4, R, 0, 0, 1, 0, 0, 0},
    {2, 4, R, 0, 1, 0, 2, 0, 0},
    {3, 0, R, 0, 1, 0, 1, 0, 0},
    {3, 1, R, 0, 0, 2, 0, 0, 0},
    {3, 4, R, 0, 0, 1, 0, 0, 0},
    {3, 3, R, 0, 1, 0, 2, 0, 0},
    {3, 2, R, 0, 1, 0, 1, 0, 0},
    {2, 2, R, 0, 0, 2, 0, 0, 0},
    {3, 2, R, 0, 0, 1, 0, 0, 1}, // steal: (2,2) is cut off, and (3,2) repeats player 2's play
    {4, 4, R, 0, 1, 0, 3, 1, 1},
    {2, 1, R, 0, 1, 0, 2, 1, 1},
    {2, 0, R, 0, 1, 0, 1, 1, 1},
    {3, 0, S, TileSubStateRampartLeft, 0, 3, 0, 1, 0},
    {3, 1, R, 0, 0, 2, 0, 1, 0},
    {4, 1, R, 0, 0, 1, 0, 1, 0},
    {4, 0, R, 0, 0, 0, 0, 0, 0}, // the king, with the turn's last play
};

using WholeGameTest = GameTest;

TEST_F(WholeGameTest, PlayedPlayByPlay) {
    auto startBoard = Gameboard::loadStartBoard();
    ASSERT_TRUE(startBoard.ok()) << startBoard.error().message;
    auto local = LocalGame::make(startBoard.value());
    NotificationLog log;

    for (std::size_t i = 0; i < std::size(wholeGame); ++i) {
        const Step& step = wholeGame[i];
        SCOPED_TRACE("play " + std::to_string(i));
        const TilePosition square = makeTilePosition(step.x, step.y);
        const unsigned check = step.kind == R ? local.ruler->canRegularPlayAtPosition(square)
                                              : local.ruler->canSpecialPlayAtPosition(square);
        EXPECT_EQ(check, 0u);
        ASSERT_TRUE(local.ruler->applyPlay(Play{square, step.kind, step.subState}));
        drain();
        EXPECT_EQ(local.ruler->playerTurn(), step.turnAfter);
        EXPECT_EQ(local.player1().playsLeft(), step.left1);
        EXPECT_EQ(local.player2().playsLeft(), step.left2);
        EXPECT_EQ(local.player1().temporaryExtraPlays(), step.extra1);
        EXPECT_EQ(local.player2().temporaryExtraPlays(), step.extra2);
        EXPECT_EQ(local.ruler->isGameFinished(), i + 1 == std::size(wholeGame));
    }

    // The capture and the repeated play were both shown, each on its side.
    ASSERT_EQ(local.screen->shown.size(), 2u);
    EXPECT_EQ(local.screen->shown[0].playerTurn, 0u);
    EXPECT_EQ(local.screen->shown[1].playerTurn, 1u);
    EXPECT_EQ(local.stateAt(2, 2), TileStatePlayer1);
    EXPECT_EQ(local.subStateAt(3, 0), TileSubStateRampartLeft);

    // Player 1 ends with ten tiles (the king's square among them) and the king; player 2 with (2,0),
    // (2,1) and its fortified (3,0).
    EXPECT_EQ(local.player1().tiles(), 10u);
    EXPECT_EQ(local.player1().capturedKings(), 1u);
    EXPECT_EQ(local.player1().score(), 300u);
    EXPECT_EQ(local.player2().tiles(), 2u);
    EXPECT_EQ(local.player2().ramparts(), 1u);
    EXPECT_EQ(local.player2().score(), 40u);

    EXPECT_EQ(local.ruler->totalPlayCount(), std::size(wholeGame));
    EXPECT_EQ(local.ruler->turnCount(), 3u);
    EXPECT_EQ(local.screen->finished.size(), std::size(wholeGame));
    std::vector<const void*> winners;
    for (const auto& entry : log.entries)
        if (entry.name == "EndOfGameNotification") winners.push_back(entry.sender);
    EXPECT_EQ(winners, std::vector<const void*>{&local.player1()});

    EXPECT_FALSE(local.regular(0, 3)); // nothing after the end
}

} // namespace
} // namespace velmora::test
