/*
 * Drives the app's launch through the shared AppTest fixture and checks what the delegate sets up:
 * the computer-opponent and replay-screen factories, the splash shown inside a container, the
 * timed root transition to the home stack, and the analytics sessions. Most tests call launch(),
 * then move the test clock with advance() and read the delegate's container, splash and transition
 * flag at chosen moments. A game opened before or during the transition must still end with the
 * home stack as the window's root and the container emptied. Tests that replace shared services or
 * environments reset them at their end so later tests start unchanged.
 */
#include "app/splash/SplashViewController.h"
#include "app/splash/StarLayer.h"
#include "app/tests/AppTestSupport.h"
#include "core/replay/ReplayEnvironment.h"
#include "core/services/Analytics.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/host/Application.h"
#include "kit/telemetry/UsageTracker.h"
#include "online/center/OnlineCenter.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/style/ThemeHandler.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using AppDelegateTest = AppTest;

// Finds child among parent's subviews by pointer identity; when child is absent the result is
// subviews.size(), so a missing view compares as the highest index.
std::size_t indexOfSubview(const kit::View& parent, const kit::View& child) {
    const auto& subviews = parent.subviews();
    return static_cast<std::size_t>(std::find_if(subviews.begin(), subviews.end(),
                                                 [&](const auto& each) { return each.get() == &child; }) -
                                    subviews.begin());
}

// Clearing both factories before launch means these checks pass only if launch installs them
// again.
TEST_F(AppDelegateTest, LaunchGivesGamesTheirComputerOpponentAndTheReplayScreen) {
    // What the test fixture wired is undone: the launch alone must wire it.
    Game::setComputerPlayerFactory(nullptr);
    GameOverHelper::setReplayScreenFactory(nullptr);
    launch();
    // In an AI game the second player must come out as an AIPlayer and the first must not.
    auto game = Game::make(GameModeAI, false, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AIPlayer>(game->player2()));
    EXPECT_FALSE(std::dynamic_pointer_cast<AIPlayer>(game->player1()));
    EXPECT_TRUE(GameOverHelper::canWatchReplay(*game));
}

TEST_F(AppDelegateTest, SplashForThreeSecondsThenHomeInItsStackAfterTheRootTransition) {
    launch();
    const auto container = delegate->containerController();
    EXPECT_EQ(window()->rootViewController(), container);
    EXPECT_EQ(window()->backgroundColor(), kit::Color::black());
    ASSERT_EQ(container->childViewControllers().size(), 1u);
    EXPECT_EQ(container->childViewControllers()[0], delegate->splashViewController());
    EXPECT_TRUE(kit::Application::sharedInstance().isStatusBarHidden());

    // 2.95 seconds is just short of three seconds; the following 0.1 crosses it.
    advance(2.95);
    EXPECT_FALSE(delegate->isRootTransitionRunning());
    advance(0.1);
    // Both screens sit in the container, the arriving stack below the fading splash.
    ASSERT_TRUE(delegate->isRootTransitionRunning());
    ASSERT_EQ(container->childViewControllers().size(), 2u);
    // The arriving stack is the container's second child, after the splash.
    auto stack = std::dynamic_pointer_cast<VLNavigationViewController>(container->childViewControllers()[1]);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->viewControllers().front(), home());
    const auto& splashView = delegate->splashViewController()->view();
    EXPECT_LT(indexOfSubview(*container->view(), *stack->view()),
              indexOfSubview(*container->view(), *splashView));
    EXPECT_EQ(window()->rootViewController(), container);

    advance(0.3);
    EXPECT_TRUE(delegate->isRootTransitionRunning());
    // At 3.35 seconds the fade is under way and the splash's presented opacity is already below
    // 0.5.
    EXPECT_LT(splashView->layer()->presentation().opacity, 0.5);
    advance(0.1);
    EXPECT_FALSE(delegate->isRootTransitionRunning());
    // Once the transition ends the stack itself becomes the root, the container gives up both
    // children, the splash view is detached and home has fully appeared.
    EXPECT_EQ(window()->rootViewController(), stack);
    EXPECT_TRUE(container->childViewControllers().empty());
    EXPECT_FALSE(splashView->superview());
    EXPECT_EQ(home()->appearance(), kit::ViewController::Appearance::Appeared);
    // The fixture marks the tutorial shown; the first-run journeys (EndToEnd.FirstRun*) check the mark.
}

// A game opened at 1 second skips the transition: the home stack becomes root at once and
// shouldTransitionAfterSplash turns false, so passing the three-second mark (the clock reaches
// 4.0) leaves the root as it is.
TEST_F(AppDelegateTest, GameOpenedDuringTheSplashShowsAtOnceAndTheSplashEndChangesNothing) {
    launch();
    advance(1.0);
    auto game = addGame(GameModeLocal, false, 0, 10);
    delegate->showGameShouldUpdate(game, false);
    auto stack = std::dynamic_pointer_cast<VLNavigationViewController>(window()->rootViewController());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->viewControllers().front(), home());
    EXPECT_FALSE(delegate->shouldTransitionAfterSplash());
    advance(3.0);
    EXPECT_EQ(window()->rootViewController(), stack);
    EXPECT_FALSE(delegate->isRootTransitionRunning());
}

TEST_F(AppDelegateTest, GameOpenedDuringTheRootTransitionWaitsForItsEndAndStaysShown) {
    launch();
    advance(3.2);
    ASSERT_TRUE(delegate->isRootTransitionRunning());
    auto game = addGame(GameModeLocal, false, 0, 10);
    delegate->showGameShouldUpdate(game, false);
    // The transition must not put its own stack back over the game afterwards.
    advance(0.3);
    auto stack = std::dynamic_pointer_cast<VLNavigationViewController>(window()->rootViewController());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->viewControllers().front(), home());
    EXPECT_TRUE(delegate->containerController()->childViewControllers().empty());
    advance(5);
    EXPECT_EQ(window()->rootViewController(), stack);
}

// Each pass relaunches on a phone profile; the splash is held only weakly so its release can be
// seen after 4 seconds, while one star layer is held strongly so its animations can still be
// checked.
TEST_F(AppDelegateTest, TheSplashIsLetGoOnceGoneAndTheScreenAfterItLetsTheLoopIdle) {
    // After the splash's root transition, and after a game opened while the splash showed.
    const struct {
        const char* way;
        bool openGame;
    } ways[] = {{"splash, then home", false}, {"game opened during the splash", true}};
    for (const auto& way : ways) {
        useDevice(kit::DeviceProfile::phone());
        launch();
        advance(1.0);
        std::weak_ptr<SplashViewController> splash = delegate->splashViewController();
        ASSERT_FALSE(splash.lock()->stars().empty());
        const std::shared_ptr<StarLayer> star = splash.lock()->stars().front();
        if (way.openGame) delegate->showGameShouldUpdate(addGame(GameModeLocal, false, 0, 10), false);
        advance(3.0);
        EXPECT_TRUE(splash.expired()) << way.way;
        EXPECT_FALSE(star->hasAnimations()) << way.way << ": a star twinkles on";
        // runUntilIdle must report that the loop went idle within the given limit.
        EXPECT_TRUE(kit::RunLoop::sharedInstance().runUntilIdle(30)) << way.way << ": the loop never idles";
    }
}

// Each theme set on the shared ThemeHandler must appear as its palette name under "theme" in a new
// game's export dictionary.
TEST_F(AppDelegateTest, ReplayDocumentsNameTheThemeThePlayerChose) {
    launch();
    auto themes = ThemeHandler::sharedInstance();
    const struct {
        const char* theme;
        const char* exported;
    } cases[] = {{ThemeHandler::kHiddenTheme, "blue-green-dark"},
                 {ThemeHandler::kDefaultTheme, "green-orange-light"}};
    for (const auto& c : cases) {
        themes->setTheme(std::string(c.theme));
        auto game = Game::make(GameModeLocal);
        EXPECT_EQ(kit::Value(game->exportDictionary())["theme"].asString(), c.exported) << c.theme;
    }
    // Clears the installed replay environment so later tests do not see it.
    ReplayEnvironment::install(nullptr);
}

// Analytics game client that only counts renewSession calls; initialize does nothing.
struct SessionCounter : kit::GameAnalyticsClient {
    void renewSession() override { ++sessions; }
    void initialize(const std::string&, const std::string&) override {}
    int sessions = 0;
};

// A session opens at launch and on each change from unfocused to focused; a repeated unfocus adds
// none, so the count runs 1, 1, 2, 3.
TEST_F(AppDelegateTest, LaunchAndEachReturnToTheForegroundOpenANewAnalyticsSession) {
    SessionCounter game;
    kit::UsageAnalyticsClient usage;
    Services::replace<Analytics>(std::make_shared<Analytics>(game, usage));
    launch();
    EXPECT_EQ(game.sessions, 1);
    host->setFocused(false);
    host->setFocused(false);
    EXPECT_EQ(game.sessions, 1);
    host->setFocused(true);
    EXPECT_EQ(game.sessions, 2);
    host->setFocused(false);
    host->setFocused(true);
    EXPECT_EQ(game.sessions, 3);
    // Removes this test's Analytics from the shared services before its local clients go out of
    // scope.
    Services::replace<Analytics>(nullptr);
}

} // namespace
} // namespace velmora::test
