/*
 * Checks how TutorialBoardGlow bounces squares over time on a 5-by-5 GameboardView placed in the
 * test window. A square counts as bouncing while its tile layer carries an animation under the key
 * "bounce". The tests call glowPosition and stopGlowing in sequence and move the test clock with
 * advance to watch bounces begin, continue and end.
 */
#include "core/board/GameboardStateContainer.h"
#include "core/game/Gameboard.h"
#include "game_screen/board/GameboardView.h"
#include "kit/layers/Layer.h"
#include "tutorial/screens/TutorialBoardGlow.h"
#include "ui/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class TutorialBoardGlowTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        GameboardState state{};
        // Side 5 makes (9, 9) fall off the board in the second test.
        state.tileNumberBySide = 5;
        gameboard = Gameboard::makeWithGameboard(std::make_shared<GameboardStateContainer>(state));
        board = std::make_shared<GameboardView>();
        board->setupWithGameboard(*gameboard);
        window->addSubview(board);
    }
    bool bouncingNow(int x, int y) const {
        return board->tileViewAtPosition(makeTilePosition(x, y))->layer()->animationForKey("bounce") != nullptr;
    }

    void TearDown() override {
        board.reset();
        gameboard.reset();
        host->runUntilIdle();
        WidgetTest::TearDown();
    }

    std::shared_ptr<Gameboard> gameboard;
    std::shared_ptr<GameboardView> board;
};

TEST_F(TutorialBoardGlowTest, ASquarePointedAtAgainWhileItBouncesKeepsBouncing) {
    TutorialBoardGlow glow;
    glow.glowPosition(*board, makeTilePosition(2, 2));
    advance(0.1);
    // The next sub-step stops every bounce and points again at the same square.
    glow.stopGlowing();
    glow.glowPosition(*board, makeTilePosition(2, 2));
    advance(0.3 + 0.8 + 0.05);
    EXPECT_TRUE(bouncingNow(2, 2));
}

TEST_F(TutorialBoardGlowTest, StoppingLeavesEverySquareStillAfterItsLastBounce) {
    TutorialBoardGlow glow;
    glow.glowPosition(*board, makeTilePosition(1, 3));
    glow.glowPosition(*board, makeTilePosition(3, 1));
    glow.glowPosition(*board, makeTilePosition(9, 9)); // off the board: ignored
    glow.stopGlowing();
    // Stopping does not cut a running bounce short: both squares still bounce right after
    // stopGlowing, and they are still only after three seconds.
    EXPECT_TRUE(bouncingNow(1, 3));
    EXPECT_TRUE(bouncingNow(3, 1));
    advance(3);
    EXPECT_FALSE(bouncingNow(1, 3));
    EXPECT_FALSE(bouncingNow(3, 1));
}

} // namespace
} // namespace velmora::test
