/*
 * Tests TileBounce on a board view, with time moved by advance(). A square counts as bouncing
 * while its view's layer holds an animation under the key "bounce". The tests cover the repeat
 * timing, a stop that lets the running bounce finish, a stop followed at once by a start, and a
 * single bounce.
 */
#include "BoardTestSupport.h"
#include "game_screen/board/TileBounce.h"
#include "kit/layers/Layer.h"

namespace velmora::test {
namespace {

class BoardBounceTest : public BoardViewTest {
protected:
    bool bouncingNow(int x, int y) const { return view(x, y)->layer()->animationForKey("bounce") != nullptr; }
    /// Whether the square bounces at any moment of the next `seconds`.
    bool bouncesWithin(int x, int y, double seconds) {
        // The board is sampled after each 0.1 s step, and the test's clock moves on by the whole
        // span.
        for (double t = 0; t < seconds; t += 0.1) {
            advance(0.1);
            if (bouncingNow(x, y)) return true;
        }
        return false;
    }
};

// One bounce runs 0 to 0.4 s and the next starts at 1.2 s, so it is off at 0.45 and on at 1.25.
// After the stop, isBouncing is false while the animation that began at 1.2 runs on to 1.6; the
// 0.4 s advance passes that.
TEST_F(BoardBounceTest, TheBounceRepeatsUntilStoppedAndTheLastOnePlaysToItsEnd) {
    showBoard();
    auto bounce = std::make_shared<TileBounce>(view(2, 2));
    bounce->startBouncing();
    EXPECT_TRUE(bouncingNow(2, 2));
    advance(0.45);
    EXPECT_FALSE(bouncingNow(2, 2)) << "one bounce lasts 0.4 s";
    advance(0.8);
    EXPECT_TRUE(bouncingNow(2, 2)) << "and comes again 0.8 s after it ended";

    bounce->stopBouncing();
    EXPECT_FALSE(bounce->isBouncing());
    EXPECT_TRUE(bouncingNow(2, 2)) << "the running bounce is not cut short";
    advance(0.4);
    EXPECT_FALSE(bouncesWithin(2, 2, 3));
}

// The check comes 1.35 s after the first start, inside the second bounce (1.2 to 1.6 s).
TEST_F(BoardBounceTest, PointingAgainAtASquareStillBouncingCarriesTheBounceOn) {
    showBoard();
    auto bounce = std::make_shared<TileBounce>(view(2, 2));
    bounce->startBouncing();
    advance(0.1);
    // The tutorial stops every bounce and points again at the next sub-step's square, often the same.
    bounce->stopBouncing();
    bounce->startBouncing();
    advance(0.4 + 0.8 + 0.05);
    EXPECT_TRUE(bouncingNow(2, 2));
}

TEST_F(BoardBounceTest, ABounceOnceDoesNotRepeat) {
    showBoard();
    auto bounce = std::make_shared<TileBounce>(view(2, 2));
    bounce->bounceOnce();
    EXPECT_TRUE(bouncingNow(2, 2));
    advance(0.4);
    EXPECT_FALSE(bouncesWithin(2, 2, 3));
}

} // namespace
} // namespace velmora::test
