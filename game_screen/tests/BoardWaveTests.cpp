/*
 * Tests the board's entry animation. Squares first appear as empty from the centre outward with a
 * delay by distance, and owned squares then take their owner's colour in a second wave.
 * Just-played marks, ramparts and icons come back in step with their squares. Other tests cover
 * marking the squares of a turn and the board's effective top edge when inverted.
 */
#include "BoardTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/Tile.h"
#include "game_screen/board/TileColor.h"

namespace velmora::test {
namespace {

class BoardWaveTest : public BoardViewTest {
protected:
    /// The colour of the background the square shows now (clear while blank).
    kit::Color shown(int x, int y) {
        auto image = view(x, y)->layer()->presentation().contents;
        return image ? image->colorAt({image->size().width / 2, image->size().height / 2})
                     : kit::Color::clear();
    }
    bool shows(int x, int y, std::uint8_t state) {
        // Compares against the square's plain type 0 colour, not inverted.
        return colorNear(shown(x, y), *TileColor::tileColorForStateTypeInvert(state, 0, false));
    }
    // Lets the preparation settle for 0.5 s before starting, so later advances count from the
    // start of the wave.
    void startWave() {
        board->prepareToAnimate();
        advance(0.5);
        board->animate();
    }
};

TEST_F(BoardWaveTest, SquaresAppearFromTheCentreThenTakeTheirOwnersColourFromTheOwnersSide) {
    showBoard(false, {". . . . B", ". . . . .", ". . . . .", "a . . . .", "A . . . ."});
    // Fixes one value of the wave's delay function at 0.2 s.
    EXPECT_DOUBLE_EQ(GameboardView::delayFromPositionToAbstractXAbstractY({1, 5}, 2, 2), 0.2);
    startWave();
    // The centre at once, the corners at 0.2 s; player 1's tile at (0, 3) empty at 0.15 s and in its
    // colour at 0.35 s. Each switch completes within the transition's dip (an eighth of a second).
    advance(0.14);
    EXPECT_FALSE(shows(0, 3, TileStateEmpty));
    EXPECT_TRUE(shows(2, 2, TileStateEmpty));
    advance(0.05); // 0.19
    EXPECT_FALSE(shows(4, 0, TileStateKingPlayer2));
    advance(0.14); // 0.33
    EXPECT_TRUE(shows(0, 3, TileStateEmpty));
    EXPECT_TRUE(shows(4, 0, TileStateKingPlayer2));
    // Only at 0.48 s, past its 0.35 s start plus the dip, does (0, 3) show player 1's colour.
    advance(0.15); // 0.48
    EXPECT_TRUE(shows(0, 3, TileStatePlayer1));
}

// The mark appears once the last owned square has taken its colour: still hidden at 0.44 s, shown
// by 0.46 s.
TEST_F(BoardWaveTest, JustPlayedMarksShowAfterTheLastOwnedSquare) {
    showBoard(false, {". . . . B", ". . . . .", ". . . . .", "a . . . .", "A . . . ."});
    tile(0, 3)->setJustPlayed(true);
    startWave();
    advance(0.44);
    EXPECT_TRUE(view(0, 3)->justPlayedImageView()->isHidden());
    advance(0.02);
    EXPECT_FALSE(view(0, 3)->justPlayedImageView()->isHidden());
}

// With no owned square, marks come after a tenth of a second: hidden at 0.09 s, shown by 0.11 s.
TEST_F(BoardWaveTest, ABoardWithNoOwnedSquareShowsItsMarksAfterATenthOfASecond) {
    showBoard();
    startWave();
    advance(0.09);
    EXPECT_TRUE(view(2, 2)->justPlayedImageView()->isHidden());
    advance(0.02);
    EXPECT_FALSE(view(2, 2)->justPlayedImageView()->isHidden());
}

// A rampart and an icon are hidden at the start of the wave. Each fades in with its own square, so
// the centre's icon is back by 0.3 s while (0, 3)'s rampart waits for the owner's wave at 0.35 s.
TEST_F(BoardWaveTest, RampartsAndIconsComeBackWithTheirSquares) {
    showBoard(false, {". . . . B", ". . . . .", ". . .! . .", "a> . . . .", "A . . . ."});
    auto shownOpacity = [](const std::shared_ptr<kit::ImageView>& part) {
        return part->layer()->presentation().opacity;
    };
    startWave();
    advance(0.1);
    EXPECT_DOUBLE_EQ(shownOpacity(view(0, 3)->rampartImageView()), 0);
    EXPECT_DOUBLE_EQ(shownOpacity(view(0, 4)->existingIconImageView()), 0);
    advance(0.2);
    EXPECT_DOUBLE_EQ(shownOpacity(view(2, 2)->existingIconImageView()), 1); // the centre starts at once
    EXPECT_DOUBLE_EQ(shownOpacity(view(0, 3)->rampartImageView()), 0);      // the owner's wave is at 0.35 s
    advance(1);
    EXPECT_DOUBLE_EQ(shownOpacity(view(0, 3)->rampartImageView()), 1);
    EXPECT_DOUBLE_EQ(shownOpacity(view(0, 4)->existingIconImageView()), 1);
}

// Player 1's turn. Only (0, 3) is marked: player 2 has since taken (1, 3), and the special play on
// (1, 4) is not marked by setJustPlayed.
TEST_F(BoardWaveTest, MarksOfATurnGoOnlyOnSquaresItsPlayerStillHolds) {
    showBoard(false, {". . . . B", ". . . . .", ". . . . .", "a b . . .", "A a . . ."});
    Node node;
    node.playerTurn = 0;
    node.append({makeTilePosition(0, 3), PlayKindRegular, 0});
    node.append({makeTilePosition(1, 3), PlayKindRegular, 0}); // taken by player 2 since
    node.append({makeTilePosition(1, 4), PlayKindSpecial, TileSubStateRampartUp});
    board->setJustPlayed(node);
    EXPECT_TRUE(tile(0, 3)->hasBeenJustPlayed());
    EXPECT_FALSE(tile(1, 3)->hasBeenJustPlayed());
    EXPECT_FALSE(tile(1, 4)->hasBeenJustPlayed());

    tile(1, 4)->setJustPlayed(true);
    // Clears the marks of the node's squares, including the one set by hand on the special play's
    // square.
    board->resetJustPlayedWithNode(&node);
    EXPECT_FALSE(tile(0, 3)->hasBeenJustPlayed());
    EXPECT_FALSE(tile(1, 4)->hasBeenJustPlayed()); // special plays are cleared too
    board->resetJustPlayedWithNode(nullptr);

    const Play special{makeTilePosition(0, 3), PlayKindSpecial, TileSubStateRampartUp};
    // A special play leaves (0, 3) unmarked, and a null play is accepted with no effect; half a
    // second later the mark is fully transparent.
    board->setJustPlayedWithPlay(&special);
    board->setJustPlayedWithPlay(nullptr);
    EXPECT_FALSE(tile(0, 3)->hasBeenJustPlayed());
    advance(0.5);
    EXPECT_DOUBLE_EQ(view(0, 3)->justPlayedImageView()->alpha(), 0);
}

// Unturned, the board's first square row begins at the frame's top. Inverted, it begins four tile
// sizes lower, where (0, 0) now sits.
TEST_F(BoardWaveTest, EffectiveYIsWhereTheFirstSquareBeginsInTheParent) {
    showBoard();
    EXPECT_DOUBLE_EQ(board->effectiveYPostion(), board->frame().origin.y);
    showBoard(true);
    EXPECT_DOUBLE_EQ(board->effectiveYPostion(), board->frame().origin.y + 4 * TileView::defaultSize());
}

} // namespace
} // namespace velmora::test
