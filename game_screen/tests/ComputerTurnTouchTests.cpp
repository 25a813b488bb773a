#include "GameScreenTestSupport.h"
#include "core/game/Gameboard.h"
#include "core/game/Tile.h"
#include "core/services/Localization.h"
#include "ui/banner/NotificationView.h"

namespace velmora::test {
namespace {

using ComputerTurnTouch = GameScreenTest;

// While the computer plays, a drag on a tile is refused like any touch: no rampart preview, no rampart,
// the tile springs back, the banner says whose turn it is.
TEST_F(ComputerTurnTouch, ADragDuringTheComputersTurnMovesNothing) {
    auto screen = openGame(GameModeAI, static_cast<std::uint64_t>(AILevel::Easy));
    auto game = screen->game();
    tapSquare(*screen, 0, 3);
    advance(1);
    tapSquare(*screen, 1, 4);
    // Between the computer's two plays the board takes touches again; the computer's new tile is one
    // its own player could fortify now, so only the turn keeps the person's finger off it.
    const auto computersTile = [&]() -> std::optional<TilePosition> {
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                if (game->gameboard()->tileStateAtPosition(makeTilePosition(x, y)) == TileStatePlayer2)
                    return makeTilePosition(x, y);
        return std::nullopt;
    };
    for (int step = 0; step < 40 && (!computersTile() || screen->isGameboardFrozen()); ++step)
        advance(0.05);
    ASSERT_EQ(game->ruler()->playerTurn(), 1u);
    ASSERT_FALSE(screen->isGameboardFrozen());
    ASSERT_EQ(rulerOf(*game).totalPlayCount(), 3u) << "the computer's second play is still to come";
    const auto plays = rulerOf(*game).totalPlayCount();
    const TilePosition square = *computersTile();

    auto tile = game->gameboard()->tileAtPosition(square);
    auto view = screen->gameboardView()->tileViewAtPosition(square);
    const kit::Point rest = view->layer()->position();
    const kit::Point from = centreOfSquare(*screen, square.x, square.y);
    host->touchDown(from);
    for (int step = 1; step <= 6; ++step) {
        host->touchMove(from + kit::Point{0, -10.0 * step});
        EXPECT_EQ(tile->subState(), TileSubStateNone) << "no preview at step " << step;
    }
    EXPECT_NE(view->layer()->position().y, rest.y) << "the tile leans on its elastic band";
    ASSERT_TRUE(screen->notificationView());
    EXPECT_EQ(screen->notificationView()->message(),
              Localization::sharedInstance().localizedString("not_your_turn"));
    host->touchUp(from + kit::Point{0, -60});
    EXPECT_EQ(tile->subState(), TileSubStateNone);
    EXPECT_EQ(tile->lastSolidSubState(), TileSubStateNone);
    EXPECT_EQ(rulerOf(*game).totalPlayCount(), plays) << "no play during the computer's turn";
    EXPECT_EQ(view->layer()->position().y, rest.y) << "back at rest";
}

} // namespace
} // namespace velmora::test
