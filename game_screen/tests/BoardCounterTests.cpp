/*
 * Tests the counter of extra plays that the board flies from a square to a target point. Each call
 * adds its own ExtraCounterLayer at the square's centre. The flight takes 0.0022 s per point of
 * distance and starts after 0.5 s. The counter wears the colour shown for the player and is
 * removed 0.5 s after landing.
 */
#include "BoardTestSupport.h"
#include "game_screen/cards/ExtraCounterLayer.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace velmora::test {
namespace {

class BoardCounterTest : public BoardViewTest {
protected:
    // Only the board layer's sublayers that are counters are collected; all others are ignored.
    std::vector<std::shared_ptr<ExtraCounterLayer>> counters() const {
        std::vector<std::shared_ptr<ExtraCounterLayer>> found;
        for (const auto& layer : board->layer()->sublayers())
            if (auto counter = std::dynamic_pointer_cast<ExtraCounterLayer>(layer)) found.push_back(counter);
        return found;
    }
    /// Where the counter's square is drawn now, in board view points.
    static kit::Point squareShownAt(const ExtraCounterLayer& counter) {
        auto shown = counter.presentation();
        const kit::Point square = counter.microTileLayer()->position();
        return {shown.position.x - shown.bounds.width() / 2 + square.x,
                shown.position.y - shown.bounds.height() / 2 + square.y};
    }
    // The tests wait 0.5 s plus the returned flight time for the counter to reach its target.
    double show(kit::Point target, std::uint64_t turn, TilePosition at = {2, 2}) {
        return board->showExtraPlaysCountAtPoint(1, target, 0, 0.5, at, turn);
    }
};

TEST_F(BoardCounterTest, TheCounterRisesOverItsSquareAndLandsOnTheTarget) {
    showBoard();
    const kit::Point target{20, -100};
    const double flight = show(target, 0);
    auto shown = counters();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->position(), view(2, 2)->center());
    EXPECT_EQ(shown[0]->bounds().size.width, TileView::defaultSize());
    // Flight time is proportional to the straight distance from where the square is drawn to the
    // target: 200 points give 0.44 s.
    EXPECT_NEAR(flight,
                0.0022 *
                    std::hypot(squareShownAt(*shown[0]).x - target.x, squareShownAt(*shown[0]).y - target.y),
                1e-6);
    advance(0.5 + flight - 0.01);
    EXPECT_TRUE(colorNear(shown[0]->microTileLayer()->color(), *StyleSheet::sharedInstance()->player1Color()));
    advance(0.02);
    EXPECT_NEAR(squareShownAt(*shown[0]).x, target.x, 0.5);
    EXPECT_NEAR(squareShownAt(*shown[0]).y, target.y, 0.5);
    advance(0.5);
    EXPECT_TRUE(counters().empty());
}

TEST_F(BoardCounterTest, OnAnInvertedBoardTheCounterTakesTheColourShownForThePlayer) {
    // Each tuple is (turn, inverted board, expect player 1's colour). Turn 0 shows player 1's
    // colour on a normal board and player 2's on an inverted one, while turn 1 on an inverted
    // board shows player 1's.
    for (auto [turn, invert, player1] : {std::tuple{0u, false, true}, {0u, true, false}, {1u, true, true}}) {
        showBoard(invert);
        show({0, 0}, turn);
        auto counter = counters().back();
        advance(0.6);
        auto style = StyleSheet::sharedInstance();
        EXPECT_TRUE(colorNear(counter->microTileLayer()->color(),
                              *(player1 ? style->player1Color() : style->player2Color())))
            << turn << (invert ? " inverted" : "");
    }
}

// The second counter starts at another square, so the first one's landing and removal are checked
// on its own timing.
TEST_F(BoardCounterTest, EachCounterIsALayerOfItsOwnAndTheFirstFinishesItsFlight) {
    showBoard();
    const double flight = show({0, -200}, 0, {1, 4});
    auto first = counters().front();
    show({30, -200}, 0, {3, 3});
    ASSERT_EQ(counters().size(), 2u);
    EXPECT_NE(counters()[0], counters()[1]);
    advance(0.5 + flight - 0.01);
    EXPECT_NEAR(squareShownAt(*first).y, -200, 1);
    advance(0.5);
    EXPECT_FALSE(first->superlayer());
    advance(1);
    EXPECT_TRUE(counters().empty());
}

// The captures are taken at 0.5 s, just as the flight begins, and 0.1 s into the flight.
TEST_F(BoardCounterTest, PictureOfTheCounterInFlight) {
    showBoard(false, {". . . . B", ". . b b .", ". a a b .", "a a . . .", "A a . . ."});
    show({0, -120}, 0, {2, 2});
    advance(0.5);
    boardSnapshot("counter-popped");
    advance(0.1);
    boardSnapshot("counter-in-flight");
}

} // namespace
} // namespace velmora::test
