#include "BoardTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/Tile.h"

namespace velmora::test {
namespace {

class BoardWaveTest : public BoardViewTest {
protected:
    /// The background the square shows now.
    kit::ImagePtr shown(int x, int y) { return view(x, y)->layer()->presentation().contents; }
    kit::ImagePtr background(int x, int y, std::uint8_t state) {
        return view(x, y)->backgroundImageForState(state);
    }
    void startWave() {
        board->prepareToAnimate();
        advance(0.5);
        board->animate();
    }
};

TEST_F(BoardWaveTest, SquaresAppearFromTheCentreThenTakeTheirOwnersColourFromTheOwnersSide) {
    showBoard(false, {". . . . B", ". . . . .", ". . . . .", "a . . . .", "A . . . ."});
    EXPECT_DOUBLE_EQ(GameboardView::delayFromPositionToAbstractXAbstractY({1, 5}, 2, 2), 0.2);
    startWave();
    // The centre at once, the corners at 0.2 s; player 1's tile at (0, 3) empty at 0.15 s and in its
    // colour at 0.35 s. Each switch completes within the transition's dip (an eighth of a second).
    advance(0.14);
    EXPECT_NE(shown(0, 3), background(0, 3, TileStateEmpty));
    EXPECT_EQ(shown(2, 2), background(2, 2, TileStateEmpty));
    advance(0.05); // 0.19
    EXPECT_NE(shown(4, 0), background(4, 0, TileStateKingPlayer2));
    advance(0.14); // 0.33
    EXPECT_EQ(shown(0, 3), background(0, 3, TileStateEmpty));
    EXPECT_EQ(shown(4, 0), background(4, 0, TileStateKingPlayer2));
    advance(0.15); // 0.48
    EXPECT_EQ(shown(0, 3), background(0, 3, TileStatePlayer1));
}

TEST_F(BoardWaveTest, JustPlayedMarksShowAfterTheLastOwnedSquare) {
    showBoard(false, {". . . . B", ". . . . .", ". . . . .", "a . . . .", "A . . . ."});
    tile(0, 3)->setJustPlayed(true);
    startWave();
    advance(0.44);
    EXPECT_TRUE(view(0, 3)->justPlayedImageView()->isHidden());
    advance(0.02);
    EXPECT_FALSE(view(0, 3)->justPlayedImageView()->isHidden());
}

TEST_F(BoardWaveTest, ABoardWithNoOwnedSquareShowsItsMarksAfterATenthOfASecond) {
    showBoard();
    startWave();
    advance(0.09);
    EXPECT_TRUE(view(2, 2)->justPlayedImageView()->isHidden());
    advance(0.02);
    EXPECT_FALSE(view(2, 2)->justPlayedImageView()->isHidden());
}

TEST_F(BoardWaveTest, RampartsAndIconsComeBackWithTheirSquares) {
    showBoard(false, {". . . . B", ". . . . .", ". . .! . .", "a> . . . .", "A . . . ."});
    startWave();
    EXPECT_DOUBLE_EQ(view(0, 3)->rampartImageView()->alpha(), 0);
    EXPECT_DOUBLE_EQ(view(0, 4)->existingIconImageView()->alpha(), 0);
    advance(1);
    EXPECT_DOUBLE_EQ(view(0, 3)->rampartImageView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(view(0, 4)->existingIconImageView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(view(2, 2)->existingIconImageView()->alpha(), 1);
}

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
    board->resetJustPlayedWithNode(&node);
    EXPECT_FALSE(tile(0, 3)->hasBeenJustPlayed());
    EXPECT_FALSE(tile(1, 4)->hasBeenJustPlayed()); // special plays are cleared too
    board->resetJustPlayedWithNode(nullptr);

    const Play special{makeTilePosition(0, 3), PlayKindSpecial, TileSubStateRampartUp};
    board->setJustPlayedWithPlay(&special);
    board->setJustPlayedWithPlay(nullptr);
    EXPECT_FALSE(tile(0, 3)->hasBeenJustPlayed());
    advance(0.5);
    EXPECT_DOUBLE_EQ(view(0, 3)->justPlayedImageView()->alpha(), 0);
}

TEST_F(BoardWaveTest, EffectiveYIsWhereTheFirstSquareBeginsInTheParent) {
    showBoard();
    EXPECT_DOUBLE_EQ(board->effectiveYPostion(), board->frame().origin.y);
    showBoard(true);
    EXPECT_DOUBLE_EQ(board->effectiveYPostion(), board->frame().origin.y + 4 * TileView::defaultSize());
}

} // namespace
} // namespace velmora::test
