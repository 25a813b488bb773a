/*
 * Takes pictures of the game screen in four looks, phone and tablet in light and dark themes,
 * running each test once per Look. SetUp first runs the shared fixture and then applies the look's
 * device and theme. shoot adds the look's name to each picture's name, so every look writes its
 * own file. finishedComputerGame plays two squares against the computer and lets the clock run. It
 * then marks the game finished with the chosen turn set quietly, so the game-over screen and the
 * popup have a result to show.
 */
#include "GameScreenTestSupport.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "ui/banner/NotificationView.h"

namespace velmora::test {
namespace {

struct Look {
    const char* name;
    kit::DeviceProfile profile;
    const char* theme;
};

class GameSnapshot : public GameScreenTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        useDeviceAndTheme(GetParam().profile, GetParam().theme);
    }
    // In the "phone-dark" look, shoot("popup") writes "game-popup-phone-dark.png".
    void shoot(const std::string& what) { gameSnapshot(what + "-" + GetParam().name); }
    void playSquares(const GameViewController& screen, std::initializer_list<std::pair<int, int>> squares) {
        for (auto [x, y] : squares) {
            tapSquare(screen, x, y);
            // 1.2 s after each tap gives the play time to settle before the next one.
            advance(1.2);
        }
    }
    std::shared_ptr<GameViewController> finishedComputerGame(std::uint64_t winnerTurn) {
        auto screen = openGame(GameModeAI, 0);
        playSquares(*screen, {{1, 4}, {1, 3}});
        // 6 s more of clock passes before the game is marked finished.
        advance(6);
        rulerOf(*screen->game()).setGameFinished(true);
        // The wins and losses test passes 0 for its "over-won" picture and 1 for "over-lost".
        rulerOf(*screen->game()).setPlayerTurnQuietly(winnerTurn, true);
        return screen;
    }
};

TEST_P(GameSnapshot, ALocalGameMidPlay) {
    auto screen = openGame(GameModeLocal);
    playSquares(*screen, {{1, 4}, {2, 4}, {3, 0}, {3, 1}, {3, 4}});
    advance(1);
    shoot("local");
    tapSquare(*screen, 0, 0); // refused: not next to player 2's tiles
    advance(0.4);
    ASSERT_TRUE(screen->notificationView());
    EXPECT_TRUE(screen->notificationView()->isVisible()) << "the refusal shows the banner";
    shoot("refusal");
}

TEST_P(GameSnapshot, TheComputerThinking) {
    auto screen =
        GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(GameModeAI, true, 1, 0.4);
    stack->pushViewController(screen, true);
    // The screen is pushed with the computer first at level 1, and the picture is taken 1.2 s
    // later.
    advance(1.2);
    shoot("computer-thinking");
}

TEST_P(GameSnapshot, TheGameOverScreenWonAndLost) {
    for (std::uint64_t winner : {0u, 1u}) {
        auto screen = finishedComputerGame(winner);
        screen->showGameOverScreen();
        advance(2);
        ASSERT_TRUE(gameOverOnTop());
        shoot(winner == 0 ? "over-won" : "over-lost");
        // The unanimated return to root and the second of clock let the second winner start from
        // home.
        stack->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

TEST_P(GameSnapshot, TheGameOverPopup) {
    auto screen = finishedComputerGame(1);
    auto popup = GameOverAlertView::initWithGameFromGameList(screen->game(), false);
    popup->setGameOverDelegate(screen);
    popup->show();
    advance(1);
    shoot("popup");
}

INSTANTIATE_TEST_SUITE_P(
    Looks, GameSnapshot,
    ::testing::Values(Look{"phone-light", kit::DeviceProfile::phone(), "1-green-orange-light"},
                      Look{"phone-dark", kit::DeviceProfile::phone(), "3-purple-amber-dark"},
                      Look{"tablet-light", kit::DeviceProfile::tablet(), "1-green-orange-light"},
                      Look{"tablet-dark", kit::DeviceProfile::tablet(), "4-blue-green-dark"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names in a parameterized suite may hold only letters, digits and underscores, so
        // "phone-light" becomes "phone_light".
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace velmora::test
