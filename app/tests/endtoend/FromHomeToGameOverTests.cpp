/*
 * Drives the app through its screens as a player would, with taps and long presses on laid-out
 * views and program time advanced between them, then checks what each screen shows next. The first
 * test starts a game against the computer from the home screen, plays it by taps until the
 * game-over screen, and finds the game in the home list's finished section. The other two start
 * from games added before launch. A tap resumes a game in progress and its back button returns to
 * the list. A long press, or a tap on a finished game, opens that game's popup, whose Remove asks
 * first and, once confirmed, drops the game from list and store.
 */
#include "app/dialogs/AIAlertView.h"
#include "app/dialogs/AILevelSlider.h"
#include "app/dialogs/NewGameAlertView.h"
#include "app/home/GamesMenuDataSource.h"
#include "app/home/LocalGameCell.h"
#include "app/home/VLGameStateButton.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "core/board/TilePosition.h"
#include "core/game/Player.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/gameover/RemoveGameAlertView.h"
#include "game_screen/screens/GameViewController.h"
#include "kit/views/Button.h"
#include "kit/views/NavigationController.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/lists/VLCollectionView.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/players/PlayerImage.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

/// The allowed square nearest to the computer's king, as a person going for it would pick.
std::optional<TilePosition> pickSquare(const Game& game) {
    // Starts empty with a distance of 100, above any distance on the 5 by 5 board (at most 8), so
    // the first allowed square is always taken; stays empty when no square is allowed.
    std::optional<TilePosition> best;
    int bestDistance = 100;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const TilePosition square = makeTilePosition(x, y);
            // A nonzero answer from the ruler means the square cannot be played now, so it is
            // skipped.
            if (game.ruler()->canRegularPlayAtPosition(square) != 0) continue;
            // Grid distance to (4, 0): for example (3, 1) gives 1 + 1 = 2 and (0, 4) gives 4 + 4 =
            // 8. The strict comparison keeps the first square found at the nearest distance,
            // scanning row by row from y = 0.
            const int distance = std::abs(x - 4) + std::abs(y);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = square;
            }
        }
    return best;
}

TEST_F(EndToEnd, FromHomeToGameOver) {
    launch();
    advance(3.5);
    ASSERT_TRUE(stack());
    EXPECT_EQ(stack()->topViewController(), home());

    // New game, computer, hard tick of the slider, the computer starts, play.
    tap(*home()->button());
    advance(0.5);
    auto newGame = popupOnScreen<NewGameAlertView>();
    ASSERT_TRUE(newGame);
    tap(*newGame->aiButton());
    advance(0.6);
    auto versusAI = popupOnScreen<AIAlertView>();
    ASSERT_TRUE(versusAI);
    tap(*versusAI->p2Image());
    const auto& slider = *versusAI->slider();
    // The point is 2 in from the slider's left and 10 above its bottom, in slider coordinates, and
    // is converted before host->tap; after it the chosen level must be 0.
    host->tap(slider.convertPointTo({2, slider.bounds().height() - 10}, nullptr));
    advance(0.5);
    EXPECT_EQ(versusAI->level(), 0u);
    tap(*versusAI->playButton());
    advance(1.5);
    EXPECT_FALSE(popupOnScreen<AIAlertView>());
    auto screen = std::dynamic_pointer_cast<GameViewController>(stack()->topViewController());
    ASSERT_TRUE(screen);
    auto game = screen->game();
    EXPECT_EQ(game->mode(), GameModeAI);
    EXPECT_TRUE(game->aiFirst());
    EXPECT_EQ(game->aiLevel(), 0u);

    // Play it out, always going for the computer's king.
    auto ruler = std::dynamic_pointer_cast<GameRuler>(game->ruler());
    // At most 400 rounds of 0.5 s, so 200 s of program time. The loop ends early once the
    // game-over screen is on top, and the ASSERT after it fails if that never happens.
    for (int round = 0;
         round < 400 && !std::dynamic_pointer_cast<GameOverViewController>(stack()->topViewController());
         ++round) {
        // Taps only while the ruler's turn is 0, the board is not frozen and the game is not over;
        // otherwise the round only lets time pass so the computer's reply and animations run.
        if (ruler->playerTurn() == 0 && !screen->isGameboardFrozen() && !ruler->isGameFinished()) {
            auto square = pickSquare(*game);
            // None allowed while the turn waits to pass (the last play is still animating).
            if (square) tapSquare(*screen, *square);
        }
        advance(0.5);
    }
    advance(2);
    auto gameOver = std::dynamic_pointer_cast<GameOverViewController>(stack()->topViewController());
    ASSERT_TRUE(gameOver);
    EXPECT_TRUE(ruler->isGameFinished());
    snapshot("endtoend-game-over");

    // Back to the menu: the finished game waits in its section.
    const auto& buttons = gameOver->buttons();
    ASSERT_FALSE(buttons.empty());
    // The last of the game-over buttons leads back to the home screen, as the ASSERT after it
    // requires.
    tap(*buttons.back());
    advance(2);
    ASSERT_EQ(stack()->topViewController(), home());
    // Sections are indexed by their section type; the finished game must be the only one in the
    // game-over section and the same object as the one played.
    const auto finished = home()->dataSource()->sections()[GamesMenuSectionTypeGameOver].games();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front(), game);
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeGameOver, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->game(), game);
    // The cell's button shows the computer player's picture by name, and that name must not be
    // empty, so two empty names cannot pass as equal.
    EXPECT_EQ(cell->gameButton()->playerImage2()->imageName(), game->player2()->imageName());
    EXPECT_FALSE(game->player2()->imageName().empty());
    // Alpha 1 means the new-game button is fully shown again after the return.
    EXPECT_EQ(home()->button()->alpha(), 1);
    snapshot("endtoend-home-after");
}

class ListToGame : public EndToEnd {};

TEST_F(ListToGame, ATapResumesTheGameAndBackReturnsToTheList) {
    auto game = addGame(GameModeLocal, false, 0, 10);
    launchToHome();
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeYourTurn, 0}));
    ASSERT_TRUE(cell);
    tap(*cell);
    advance(1.5);
    auto stack = std::dynamic_pointer_cast<kit::NavigationController>(window()->rootViewController());
    auto screen = std::dynamic_pointer_cast<GameViewController>(stack->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->game(), game);
    snapshot("resumed-game");
    tap(*screen->backButton());
    advance(1.5);
    EXPECT_EQ(stack->topViewController(), home());
    EXPECT_EQ(home()->button()->alpha(), 1);
    // No index path is left current after coming back from the game.
    EXPECT_FALSE(home()->currentIndexPath());
}

TEST_F(ListToGame, ALongPressOpensTheGameOverPopupWhoseRemoveTheListFollows) {
    auto running = addGame(GameModeLocal, false, 0, 10);
    auto finished = addGame(GameModeAI, true, 0, 20);
    launchToHome();
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeYourTurn, 0}));
    ASSERT_TRUE(cell);
    // Lays the window out first so centreOf reads the cell's current frame.
    window()->updateIfNeeded();
    host->longPress(centreOf(*cell));
    advance(0.6);
    auto popup = popupOnScreen<GameOverAlertView>();
    ASSERT_TRUE(popup) << "any game, finished or not";
    EXPECT_EQ(popup->game(), running);
    snapshot("list-long-press");
    popup->dismiss();
    advance(0.6);

    // A tap on a finished game opens the popup, not the game.
    auto over = std::dynamic_pointer_cast<LocalGameCell>(
        home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeGameOver, 0}));
    ASSERT_TRUE(over);
    tap(*over);
    advance(0.6);
    popup = popupOnScreen<GameOverAlertView>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->game(), finished);
    const auto& types = popup->buttonTypes();
    // Buttons and their types are parallel lists, so the index of the Remove type picks the Remove
    // button.
    const auto remove = std::find(types.begin(), types.end(), GameOverButtonTypeRemove);
    ASSERT_NE(remove, types.end());
    const auto& removeButton = *popup->buttons()[static_cast<std::size_t>(remove - types.begin())];
    // Asked first; Keep keeps the game and its file.
    tap(removeButton);
    advance(0.6);
    auto question = popupOnScreen<RemoveGameAlertView>();
    ASSERT_TRUE(question) << "Remove asks before the game goes for good";
    // The question alone removes nothing: the store still holds the one finished computer game.
    EXPECT_EQ(store->aiGames().size(), 1u);
    snapshot("remove-game-question");
    tap(*question->buttons()[RemoveGameAlertView::KeepButton]);
    advance(0.6);
    EXPECT_FALSE(popupOnScreen<RemoveGameAlertView>());
    EXPECT_EQ(store->aiGames().size(), 1u);
    // Keep returns to the same game-over popup, so removeButton is still a shown view for the
    // second tap.
    EXPECT_EQ(popupOnScreen<GameOverAlertView>(), popup) << "back to the game's popup";
    tap(removeButton);
    advance(0.6);
    question = popupOnScreen<RemoveGameAlertView>();
    ASSERT_TRUE(question);
    tap(*question->buttons()[RemoveGameAlertView::RemoveButton]);
    advance(0.6);
    // Once confirmed, the game-over section is empty and loses its title, only the running game's
    // cell stays visible, and the store holds no computer game.
    EXPECT_TRUE(home()->dataSource()->sections()[GamesMenuSectionTypeGameOver].games().empty());
    EXPECT_FALSE(home()->dataSource()->hasTitleForSection(GamesMenuSectionTypeGameOver));
    EXPECT_EQ(home()->collectionView()->visibleCells().size(), 1u);
    EXPECT_EQ(store->aiGames().size(), 0u);
}

} // namespace
} // namespace velmora::test
