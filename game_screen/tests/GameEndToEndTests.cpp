/*
 * Plays whole games through the game screen up to the game-over screen. One is the scripted local
 * game in localGame and one is a game against the Easy computer, played by pickSquare. The tests
 * then check the offered buttons, the title, the victory sound, the recorded end event and the
 * play-again path to a fresh active game.
 */
#include "GameScreenTestSupport.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "core/game/Player.h"
#include "core/services/Localization.h"
#include "kit/foundation/TextCase.h"
#include "ui/buttons/VLIconButton.h"

#include <algorithm>
#include <cmath>

namespace velmora::test {
namespace {

class EndToEnd : public GameScreenTest {
protected:
    // Counts sounds whose name starts with "victory"; rfind at 0 matches only a prefix.
    int victorySounds() const {
        return static_cast<int>(
            std::count_if(sounds->names.begin(), sounds->names.end(),
                          [](const std::string& name) { return name.rfind("victory", 0) == 0; }));
    }
};

TEST_F(EndToEnd, LocalGameToGameOver) {
    auto screen = openGame(GameModeLocal);
    auto game = screen->game();
    for (std::size_t i = 0; i < std::size(localGame); ++i) {
        SCOPED_TRACE("play " + std::to_string(i));
        ASSERT_FALSE(screen->isGameboardFrozen());
        const Move& move = localGame[i];
        const auto before = rulerOf(*game).totalPlayCount();
        playMove(*screen, move);
        // 1.2 per play lets each play's animation finish, so the board is unfrozen and the count
        // rises by exactly one.
        advance(1.2);
        EXPECT_EQ(rulerOf(*game).totalPlayCount(), before + 1);
    }
    advance(2);

    auto gameOver = gameOverOnTop();
    ASSERT_TRUE(gameOver);
    EXPECT_TRUE(rulerOf(*game).isGameFinished());
    EXPECT_EQ(gameOver->game(), game);
    EXPECT_EQ(gameOver->buttonTypes(),
              (std::vector<GameOverButtonType>{GameOverButtonTypePlayAgain, GameOverButtonTypeBackToMenu}));
    EXPECT_FALSE(game->isActive()); // covered by the game-over screen
    EXPECT_EQ(victorySounds(), 1);
    gameSnapshot("over-local-phone-light");

    // Play again: back on the game screen with a fresh game, which is active again.
    tapView(*gameOver->buttons().front());
    advance(2);
    EXPECT_EQ(stack->topViewController(), screen);
    ASSERT_NE(screen->game(), game);
    EXPECT_FALSE(rulerOf(*screen->game()).isGameFinished());
    EXPECT_EQ(rulerOf(*screen->game()).totalPlayCount(), 0u);
    EXPECT_TRUE(screen->game()->isActive());
    // The fresh game's ruler must report to the screen again, or the next tap would not count.
    EXPECT_EQ(rulerOf(*screen->game()).delegate().get(), static_cast<BaseGameRulerDelegate*>(screen.get()));
    tapSquare(*screen, 1, 4);
    advance(1);
    EXPECT_EQ(rulerOf(*screen->game()).totalPlayCount(), 1u);
}

/// The allowed square nearest to the computer's king, as a person going for it would pick.
std::optional<TilePosition> pickSquare(const Game& game) {
    std::optional<TilePosition> best;
    int bestDistance = 100;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const TilePosition square = makeTilePosition(x, y);
            if (game.ruler()->canRegularPlayAtPosition(square) != 0) continue;
            const int distance = std::abs(x - 4) + std::abs(y - 0);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = square;
            }
        }
    return best;
}

TEST_F(EndToEnd, ComputerGameToGameOver) {
    auto screen = openGame(GameModeAI, static_cast<std::uint64_t>(AILevel::Easy));
    auto game = screen->game();
    // At most 400 rounds of 0.5, so the game must end within 200 of clock time.
    for (int round = 0; round < 400 && !gameOverOnTop(); ++round) {
        if (game->ruler()->playerTurn() == 0 && !screen->isGameboardFrozen() &&
            !rulerOf(*game).isGameFinished()) {
            auto square = pickSquare(*game);
            // None allowed while the turn waits to pass (the last play is still animating).
            if (square) tapSquare(*screen, square->x, square->y);
        }
        advance(0.5);
    }
    advance(2);
    auto gameOver = gameOverOnTop();
    ASSERT_TRUE(gameOver);
    EXPECT_TRUE(rulerOf(*game).isGameFinished());
    // The test takes player 0 holding the turn at the end as the person winning.
    const bool personWon = game->currentPlayer()->playerTurn() == 0;
    EXPECT_EQ(gameOver->title(), kit::uppercased(Localization::sharedInstance().localizedString(
                                     personWon ? "you_won" : "you_lost")));

    // The end is recorded with the computer's level and opening, and who won.
    auto& computer = static_cast<AIPlayer&>(*game->player2());
    // For example "end_game:ai:<level>:<opening>=1", where the opening part is added only when the
    // computer has one.
    std::string expected = "end_game:ai:" + AIPlayer::levelKey(AILevel::Easy).value_or("");
    if (computer.openingStrategy()) expected += ":" + computer.openingStrategy()->name();
    expected += "=" + std::string(personWon ? "1" : "2");
    EXPECT_NE(std::find(designEvents.events.begin(), designEvents.events.end(), expected),
              designEvents.events.end())
        << ::testing::PrintToString(designEvents.events);
    gameSnapshot(std::string("over-computer-") + (personWon ? "won" : "lost") + "-phone-light");
}

} // namespace
} // namespace velmora::test
