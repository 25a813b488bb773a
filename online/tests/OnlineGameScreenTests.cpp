// The online game screen on a headless window, against two players of the embedded service.
#include "game_screen/board/GameboardView.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/screens/VLViewController.h"
#include "ui/tests/WidgetTestSupport.h"

namespace velmora::test {
namespace {

class OnlineGameScreen : public WidgetTest, public OnlinePlayers {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        setUpPlayers();
        home = std::make_shared<VLViewController>();
        stack = VLNavigationViewController::initWithRootViewController(home);
        window->setRootViewController(stack);
        advance(0.1);
    }
    void TearDown() override {
        stack.reset();
        home.reset();
        host->runUntilIdle();
        tearDownPlayers();
        WidgetTest::TearDown();
    }
    std::shared_ptr<OnlineGameViewController> open(const std::shared_ptr<OnlineGame>& game) {
        auto screen = OnlineGameViewController::initWithGame(game);
        stack->pushViewController(screen, true);
        advance(1.5);
        return screen;
    }
    void picture(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("online-" + name + ".png"));
    }
    int gameOverScreens() const {
        int count = 0;
        for (const auto& screen : stack->viewControllers())
            if (std::dynamic_pointer_cast<GameOverViewController>(screen)) ++count;
        return count;
    }

    std::shared_ptr<VLViewController> home;
    std::shared_ptr<VLNavigationViewController> stack;
};

TEST_F(OnlineGameScreen, TheInvitedPlayerSeesTheBoardTurnedAndTheEndOnce) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto annGame = ann.game(matchID);
    play(annGame, {{0, 3}, {1, 4}});
    settle();
    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);
    bobGame->update();
    settle();

    auto annScreen = OnlineGameViewController::initWithGame(annGame);
    EXPECT_FALSE(annScreen->invertPlayerCardsPositions());
    auto screen = open(bobGame);
    EXPECT_TRUE(screen->invertPlayerCardsPositions());
    ASSERT_TRUE(screen->gameboardView());
    EXPECT_TRUE(screen->gameboardView()->shouldInvertBoard());
    picture("game-invited-side");

    play(bobGame, {{4, 1}, {3, 0}});
    settle();
    annGame->update();
    settle();
    std::optional<kit::Error> ended{kit::Error{"test", 0, "no answer"}};
    annGame->endWithCompletion([&](std::optional<kit::Error> error) { ended = error; });
    settle();
    settle();
    ASSERT_FALSE(ended);

    // The match ended elsewhere: Bob's update opens the game-over screen, and a second update no other.
    bobGame->update();
    settle();
    advance(1.5);
    EXPECT_EQ(gameOverScreens(), 1);
    bobGame->update();
    settle();
    advance(1.5);
    EXPECT_EQ(gameOverScreens(), 1);
    picture("game-over-invited-side");
}

// Answers every score load with an error, as a lost connection would.
class NoScoresService : public kit::EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    void loadScores(const kit::LeaderboardQuery& query, ScoresCompletion completion) override {
        if (!failScores) return EmbeddedMatchService::loadScores(query, std::move(completion));
        kit::dispatchMain([completion] { completion({}, kit::Error{"test", 1, "scores unreachable"}); });
    }
    bool failScores = true;
};

std::shared_ptr<ErrorAlertView> errorAlertIn(const kit::View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto alert = std::dynamic_pointer_cast<ErrorAlertView>(subview)) return alert;
        if (auto found = errorAlertIn(*subview)) return found;
    }
    return nullptr;
}

TEST_F(OnlineGameScreen, AMatchThatCannotEndSaysSoAndTriesAgain) {
    auto carol = signedIn<NoScoresService>("Carol");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(carol, bob);
    auto game = carol.game(matchID);
    auto screen = open(game);

    screen->endOfGame(*game->player1());
    settle();
    advance(1);
    EXPECT_FALSE(game->isMatchEnded());
    EXPECT_EQ(gameOverScreens(), 0);
    auto alert = errorAlertIn(*window);
    ASSERT_TRUE(alert);

    std::static_pointer_cast<NoScoresService>(carol.service)->failScores = false;
    alert->dismiss();
    settle();
    settle();
    advance(2);
    EXPECT_TRUE(game->isMatchEnded());
    EXPECT_EQ(gameOverScreens(), 1);
}

} // namespace
} // namespace velmora::test
