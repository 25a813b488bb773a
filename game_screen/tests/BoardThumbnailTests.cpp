/*
 * Checks the board thumbnails that GameStateImage draws from a gameboard state. It tests where
 * corners of squares are rounded, the board's larger corner rounding, how the asked size snaps to
 * whole squares, and how an inverted picture turns with its colours swapped. A last test archives
 * a game, reads it back, and draws its thumbnails in every theme onto one contact sheet.
 */
#include "BoardTestSupport.h"
#include "game_screen/thumbnails/GameStateImage.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/graphics/Context.h"
#include "ui/style/ThemeHandler.h"

namespace velmora::test {
namespace {

// Thumbnails are drawn at 50 points so each of the 5 squares is 10 points and pixel positions
// follow directly from square coordinates.
class BoardThumbnailTest : public BoardViewTest {
protected:
    /// A 50-point picture: squares of 10 points.
    kit::ImagePtr picture(const std::vector<const char*>& rows, bool invert = false) {
        // Every helper picture is 50 points wide; with 5 squares a side, each square spans 10
        // points.
        return GameStateImage::imageWithGameboardStateSideInvert(*boardFromPicture(rows), 50, invert);
    }
    /// Whether the corner of square (x, y) nearest to (dx, dy) (each -1 or 1) is cut by a rounding.
    static bool cornerRounded(const kit::Image& image, int x, int y, int dx, int dy) {
        // Probes 0.25 points inside the chosen corner and compares it with the square's centre;
        // for (2, 2) toward the top left, that is (20.25, 20.25) against (25, 25).
        const kit::Point corner{x * 10 + 5 + dx * 4.75, y * 10 + 5 + dy * 4.75};
        const kit::Point inside{x * 10 + 5.0, y * 10 + 5.0};
        return image.colorAt(corner) != image.colorAt(inside);
    }
};

// A player's square rounds a corner only where it meets empty squares. Squares of both players
// that touch join into one bar with no rounding between them. A side on the board's border stays
// square.
TEST_F(BoardThumbnailTest, CornersRoundOnlyWhereTheAreaMeetsEmptySquares) {
    struct Case {
        std::vector<const char*> rows;
        int x, y;
        bool topLeft, topRight, bottomRight, bottomLeft;
    } cases[] = {
        // A lone square in the middle.
        {{". . . . .", ". . . . .", ". . a . .", ". . . . .", ". . . . ."}, 2, 2, true, true, true, true},
        // Two side by side join into one bar.
        {{". . . . .", ". . . . .", ". a b . .", ". . . . .", ". . . . ."}, 1, 2, true, false, false, true},
        {{". . . . .", ". . . . .", ". a b . .", ". . . . .", ". . . . ."}, 2, 2, false, true, true, false},
        // On the edge: the border side stays square.
        {{". . a . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}, 2, 0, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        auto image = picture(c.rows);
        EXPECT_EQ(cornerRounded(*image, c.x, c.y, -1, -1), c.topLeft);
        EXPECT_EQ(cornerRounded(*image, c.x, c.y, 1, -1), c.topRight);
        EXPECT_EQ(cornerRounded(*image, c.x, c.y, 1, 1), c.bottomRight);
        EXPECT_EQ(cornerRounded(*image, c.x, c.y, -1, 1), c.bottomLeft);
    }
}

// The board corner holds a king but is cut by the board's rounding of 4 points rather than a
// square's rounding of 2.
TEST_F(BoardThumbnailTest, BoardCornerSquaresFollowTheBigRounding) {
    auto image = picture({"A . . . b", ". . . . .", ". . . . .", ". . . . .", "a a . . B"});
    // The very corner pixel must be clear, since it lies outside the rounded background.
    EXPECT_TRUE(image->colorAt({0.3, 0.3}).alpha < 0.5); // outside the background
    // The corner square is cut by the board's rounding of 4 points (about 3.4 square points clear),
    // not by a square's rounding of 2 (under 1).
    double clear = 0;
    // Samples the corner's 4 by 4 area on a 0.25-point grid; each sample stands for 0.0625 square
    // points. The area outside a quarter circle of radius 4 is 16(1 - π/4), about 3.43.
    for (double x = 0.125; x < 4; x += 0.25)
        for (double y = 0.125; y < 4; y += 0.25)
            if (image->colorAt({x, y}).alpha < 0.5) clear += 0.0625;
    EXPECT_NEAR(clear, 16 * (1 - 3.14159265 / 4), 0.6);
    // Away from the cut, the corner squares still show their kings' colours.
    EXPECT_TRUE(colorNear(image->colorAt({2.5, 2.5}), *StyleSheet::sharedInstance()->player1Color()));
    EXPECT_TRUE(colorNear(image->colorAt({47, 47}), *StyleSheet::sharedInstance()->player2Color()));
}

// The asked size is snapped so each square is a whole number of points: 64 over 5 squares gives
// 12.8, drawn as 13 for 65 points, and 72 gives 14.4, drawn as 14 for 70. With 0 or 9 squares a
// side the asked 50 comes back as it is.
TEST_F(BoardThumbnailTest, SizeIsAWholeNumberOfWholePointSquares) {
    for (auto [asked, side, got] :
         {std::tuple{64.0, 5, 65.0}, {72.0, 5, 70.0}, {50.0, 0, 50.0}, {50.0, 9, 50.0}}) {
        auto board = boardFromPicture({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."});
        board->gameboardState()->tileNumberBySide = static_cast<std::uint8_t>(side);
        auto image = GameStateImage::imageWithGameboardStateSideInvert(*board, asked, false);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size().width, got) << asked << " on " << side;
    }
}

// Inverting turns the picture half a turn and swaps the players' colours. Player 1's king at (0,
// 4) is drawn at the top right in player 2's colour, and the empty centre keeps the cell
// background.
TEST_F(BoardThumbnailTest, AnInvertedPictureIsTurnedWithTheColoursExchanged) {
    auto style = StyleSheet::sharedInstance();
    auto image = picture({". . . . B", ". . . . .", ". . . . .", ". . . . .", "A a . . ."}, true);
    EXPECT_TRUE(colorNear(image->colorAt({45, 5}), *style->player2Color())); // player 1's king, turned
    EXPECT_TRUE(colorNear(image->colorAt({35, 5}), *style->player2Color())); // its tile beside it
    EXPECT_TRUE(colorNear(image->colorAt({5, 45}), *style->player1Color())); // player 2's king
    EXPECT_TRUE(colorNear(image->colorAt({25, 25}), *style->gameCellBackgroundColor()));
}

TEST_F(BoardThumbnailTest, PicturesOfAStoredGameInEachTheme) {
    // A game as the store keeps it: encoded and read back.
    game->gameboard()->setGameboardStateContainer(
        boardFromPicture({". . . b B", ". . b b .", ". a a . .", "a a . . .", "A a . b ."}));
    // Archives the game and reads it back, so the thumbnails come from the stored state rather
    // than the live one.
    const auto data = kit::KeyedArchiver::archivedData(*game);
    auto stored = kit::KeyedUnarchiver::unarchive<Game>(data, Game::archiveClasses());
    ASSERT_TRUE(stored);
    auto themes = ThemeHandler::sharedInstance()->themes();
    // Adds the hidden theme, which themes() does not list, so it gets a row too.
    themes.push_back(ThemeHandler::kHiddenTheme);
    const double side = 72;
    auto sheet =
        kit::Image::render({side * 2 + 30, (side + 10) * themes.size() + 10}, 2, [&](kit::Context& context) {
            double y = 10;
            for (const auto& theme : themes) {
                // The theme changes before each row, so both the row background and the thumbnail
                // colours come from it.
                ThemeHandler::sharedInstance()->setTheme(theme);
                context.setFillColor(*StyleSheet::sharedInstance()->backgroundColor());
                context.fillRect({0, y - 10, side * 2 + 30, side + 10});
                const auto& container = *(*stored)->gameboard()->gameboardStateContainer();
                for (bool invert : {false, true}) {
                    auto image = GameStateImage::imageWithGameboardStateSideInvert(container, side, invert);
                    context.drawImage(*image, kit::Point{10 + (invert ? side + 10 : 0), y});
                }
                y += side + 10;
            }
        });
    writeSnapshot(*sheet, "", "board-thumbnails");
}

} // namespace
} // namespace velmora::test
