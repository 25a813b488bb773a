/*
 * Checks how tile views look. It covers their sizes per device, lookup by position, and the colour
 * table by state and inversion. It also checks colours and icons on screen, the inverted layout,
 * which side a rampart shows on, preview opacity, the scale dip of an animated change, a capture
 * racing a new rampart, an unknown state, and recolouring after a theme change.
 */
#include "BoardTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/Tile.h"
#include "game_screen/board/TileColor.h"
#include "ui/style/ThemeHandler.h"

#include <numbers>

namespace velmora::test {
namespace {

// The expected metrics for one device: tile size, margin, corner radius, rampart margin and the
// largest lean of a refused drag.
struct SizeCase {
    const char* device;
    kit::DeviceProfile profile;
    double size, margin, radius, rampartMargin, lean;
};

class BoardSizes : public BoardViewTest, public ::testing::WithParamInterface<SizeCase> {};

// The board is 5 tiles wide, so its width and the frame of (4, 4) follow from the tile size; on
// the phone, (4, 4) sits at (272, 272) with a side of 68.
TEST_P(BoardSizes, FollowFromOneTileSize) {
    const SizeCase& c = GetParam();
    useDevice(c.profile);
    showBoard();
    EXPECT_EQ(TileView::defaultSize(), c.size);
    EXPECT_EQ(TileView::margin(), c.margin);
    EXPECT_EQ(view(0, 0)->cornerRadius(), c.radius);
    EXPECT_EQ(view(0, 0)->rampartMargin(), c.rampartMargin);
    EXPECT_EQ(view(0, 0)->maxDragFeedback(), c.lean);
    EXPECT_EQ(board->bounds().size.width, 5 * c.size);
    EXPECT_EQ(view(4, 4)->frame(), (kit::Rect{4 * c.size, 4 * c.size, c.size, c.size}));
}

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.device;
}

INSTANTIATE_TEST_SUITE_P(Devices, BoardSizes,
                         ::testing::Values(SizeCase{"phone", kit::DeviceProfile::phone(), 68, 3, 6, 4, 6},
                                           SizeCase{"smallPhone", kit::DeviceProfile::smallPhone(), 56, 2.5,
                                                    5, 3.5, 5},
                                           SizeCase{"tablet", kit::DeviceProfile::tablet(), 86, 4, 7, 5, 8}),
                         [](const auto& info) { return std::string(info.param.device); });

// Positions one past either edge return no view, and a view on the grid holds the very Tile object
// the gameboard has.
TEST_F(BoardViewTest, TileViewAtPositionAnswersNoneOffTheGrid) {
    showBoard();
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 5}})
        EXPECT_EQ(view(x, y), nullptr) << x << "," << y;
    EXPECT_EQ(view(4, 0)->tile(), tile(4, 0));
}

// Empty squares keep the same colours when inverted, while each player's and king's colours swap
// sides. A king shares its player's colours, the tile type does not change the background, and
// state 7 has no colour at all.
TEST_F(BoardViewTest, TileColoursByStateFollowTheThemeAndSwapWhenInverted) {
    auto style = StyleSheet::sharedInstance();
    struct Case {
        std::uint8_t state;
        std::optional<kit::Color> background, background_inverted, mark, mark_inverted;
    } cases[] = {
        {TileStateEmpty, style->standardTileColor(), style->standardTileColor(),
         style->unfortifiableTileColor(), style->unfortifiableTileColor()},
        {TileStateKingPlayer1, style->player1Color(), style->player2Color(),
         style->player1UnfortifiableTileColor(), style->player2UnfortifiableTileColor()},
        {TileStatePlayer1, style->player1Color(), style->player2Color(),
         style->player1UnfortifiableTileColor(), style->player2UnfortifiableTileColor()},
        {TileStateKingPlayer2, style->player2Color(), style->player1Color(),
         style->player2UnfortifiableTileColor(), style->player1UnfortifiableTileColor()},
        {TileStatePlayer2, style->player2Color(), style->player1Color(),
         style->player2UnfortifiableTileColor(), style->player1UnfortifiableTileColor()},
        {7, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        for (std::uint8_t type : {TileTypeNormal, TileTypeUnfortifiable}) {
            EXPECT_EQ(TileColor::tileColorForStateTypeInvert(c.state, type, false), c.background);
            EXPECT_EQ(TileColor::tileColorForStateTypeInvert(c.state, type, true), c.background_inverted);
        }
        EXPECT_EQ(TileColor::unfortifiableIconColorForStateInvert(c.state, false), c.mark);
        EXPECT_EQ(TileColor::unfortifiableIconColorForStateInvert(c.state, true), c.mark_inverted);
    }
}

TEST_F(BoardViewTest, SquaresShowTheirOwnersColourAndIconsOnScreen) {
    auto style = StyleSheet::sharedInstance();
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        // Includes a player 2 tile and an empty square marked as unfortifiable, so both the crown
        // and the mark can be checked on each board.
        showBoard(invert, {". . . . B", ". a . . .", ". . .! . .", ". . . b! .", "A . . . ."});
        const auto mine = invert ? style->player2Color() : style->player1Color();
        const auto theirs = invert ? style->player1Color() : style->player2Color();
        // Probed beside the centre, clear of the icons.
        auto probe = [&](int x, int y) {
            // A third of the tile size above the centre avoids the icons, so only the background
            // colour is sampled.
            return pixelAt(centreOf(x, y) + kit::Point{0, -TileView::defaultSize() / 3});
        };
        EXPECT_TRUE(colorNear(probe(1, 1), *mine));
        EXPECT_TRUE(colorNear(probe(0, 4), *mine));
        EXPECT_TRUE(colorNear(probe(3, 3), *theirs));
        EXPECT_TRUE(colorNear(probe(4, 0), *theirs));
        EXPECT_TRUE(colorNear(probe(2, 2), *style->standardTileColor()));

        // Crowns on kings, the no-rampart mark on squares of type 1, nothing elsewhere.
        for (auto [x, y, icon] :
             {std::tuple{0, 4, true}, {4, 0, true}, {2, 2, true}, {3, 3, true}, {1, 1, false}}) {
            auto iconView = view(x, y)->existingIconImageView();
            EXPECT_EQ(iconView && !iconView->isHidden() && iconView->image(), icon) << x << "," << y;
        }
        // The king's crown and the unfortifiable mark are different images.
        EXPECT_NE(view(0, 4)->existingIconImageView()->image(), view(2, 2)->existingIconImageView()->image());
    }
}

// Inverting turns the grid half a turn: (0, 0) moves to the bottom right and (4, 0) to the bottom
// left, and the views are told to invert their colours.
TEST_F(BoardViewTest, AnInvertedBoardPutsSquareZeroZeroBottomRight) {
    showBoard(true);
    const double size = TileView::defaultSize();
    EXPECT_EQ(view(0, 0)->frame().origin, (kit::Point{4 * size, 4 * size}));
    EXPECT_EQ(view(4, 0)->frame().origin, (kit::Point{0, 4 * size}));
    EXPECT_TRUE(view(0, 0)->shouldInvertColors());
}

// The rampart is drawn on its own side and flips with an inverted board: Up shows at the bottom
// and Left at the right.
TEST_F(BoardViewTest, RampartFacesItsSideAndTurnsWithTheBoard) {
    // The rampart is white: probe a point near each edge of the drawn square.
    struct Case {
        std::uint8_t subState;
        bool invert;
        kit::Point shownSide; // unit vector on screen
    } cases[] = {
        {TileSubStateRampartUp, false, {0, -1}},   {TileSubStateRampartDown, false, {0, 1}},
        {TileSubStateRampartLeft, false, {-1, 0}}, {TileSubStateRampartRight, false, {1, 0}},
        {TileSubStateRampartUp, true, {0, 1}},     {TileSubStateRampartLeft, true, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.subState) << (c.invert ? " inverted" : ""));
        showBoard(c.invert, {". . . . B", ". . . . .", ". . a . .", ". . . . .", "A . . . ."});
        tile(2, 2)->setSubState(c.subState);
        advance(0.5);
        // Stays 3 points inside the rampart's inner edge; on the phone this is 34 - 3 - 4 - 3 = 24
        // points from the centre.
        const double reach =
            TileView::defaultSize() / 2 - TileView::margin() - view(2, 2)->rampartMargin() - 3;
        const kit::Point centre = centreOf(2, 2);
        EXPECT_TRUE(colorNear(pixelAt(centre + c.shownSide * reach), kit::Color::white(), 0.1));
        EXPECT_FALSE(colorNear(pixelAt(centre - c.shownSide * reach), kit::Color::white(), 0.1));
    }
}

// A drag sub-state draws the rampart at half opacity and a built rampart fully opaque.
TEST_F(BoardViewTest, ADragPreviewShowsHalfOpaqueAndAWholeRampartOpaque) {
    showBoard(false, {". . . . B", ". . . . .", ". . a . .", ". . . . .", "A . . . ."});
    tile(2, 2)->setSubState(TileSubStateDragLeft);
    advance(0.3);
    EXPECT_DOUBLE_EQ(view(2, 2)->rampartImageView()->alpha(), 0.5);
    tile(2, 2)->setSubState(TileSubStateRampartLeft);
    advance(0.3);
    EXPECT_DOUBLE_EQ(view(2, 2)->rampartImageView()->alpha(), 1);
}

// An animated change dips the layer's scale, still below full at 0.12 s and back to exactly 1 by
// 0.62 s.
TEST_F(BoardViewTest, AnAnimatedSubStateChangeRecoloursWithTheScaleDip) {
    showBoard(false, {". . . . B", ". . . . .", ". . a^ . .", ". . . . .", "A . . . ."});
    auto& layer = *view(2, 2)->layer();
    tile(2, 2)->setSubStateAnimatedDelay(TileSubStateNone, true, 0);
    advance(0.12);
    EXPECT_LT(scaleOf(layer), 0.999);
    advance(0.5);
    EXPECT_DOUBLE_EQ(scaleOf(layer), 1);
    // A drag is not animated: the contents swap at once with no dip.
    tile(2, 2)->setSubState(TileSubStateDragUp);
    advance(0.05);
    EXPECT_DOUBLE_EQ(scaleOf(layer), 1);
}

TEST_F(BoardViewTest, ARampartBuiltRightAfterItsCaptureStaysVisible) {
    showBoard(false, {". . . . B", ". . . . .", ". . a^ . .", ". . . . .", "A . . . ."});
    // The capture's removal is delayed; the new rampart comes at once and must win.
    tile(2, 2)->setSubStateAnimatedDelay(TileSubStateNone, true, 0.5);
    tile(2, 2)->setSubState(TileSubStateRampartRight);
    advance(1);
    EXPECT_DOUBLE_EQ(view(2, 2)->rampartImageView()->alpha(), 1);
}

TEST_F(BoardViewTest, AStateOutsideTheRecordIsDrawnAsAnEmptySquare) {
    showBoard();
    // State 9 is written both into the record and the tile, and is drawn as an empty square.
    game->gameboard()->gameboardState()->setStateAtPosition(9, makeTilePosition(2, 2));
    tile(2, 2)->setState(9);
    advance(0.3);
    EXPECT_TRUE(colorNear(pixelAt(plainPointOf(2, 2)), *StyleSheet::sharedInstance()->standardTileColor()));
}

TEST_F(BoardViewTest, RefreshColorsFollowsANewTheme) {
    showBoard();
    ThemeHandler::sharedInstance()->setTheme("3-purple-amber-dark");
    // Recolouring after the theme change must give the new theme's empty and player 1 colours
    // without rebuilding the board.
    board->refreshColors();
    advance(0.1);
    EXPECT_TRUE(colorNear(pixelAt(plainPointOf(1, 1)), *StyleSheet::sharedInstance()->standardTileColor()));
    EXPECT_TRUE(colorNear(pixelAt(plainPointOf(0, 4)), *StyleSheet::sharedInstance()->player1Color()));
}

} // namespace
} // namespace velmora::test
