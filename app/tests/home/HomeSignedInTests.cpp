// The home screen once the player has signed in to Velmora Online: the leaderboard button shows and
// opens our leaderboard, which the home screen closes again.
#include "app/home/GamesMenuViewController.h"
#include "app/tests/AppTestSupport.h"
#include "kit/gamekit/MatchService.h"
#include "kit/views/Button.h"
#include "kit/views/NavigationController.h"
#include "online/center/OnlineCenter.h"
#include "online/service/LeaderboardViewController.h"

using namespace velmora;

namespace {

class HomeSignedInTest : public test::AppTest {};

TEST_F(HomeSignedInTest, TheLeaderboardButtonShowsOnSignInAndOpensTheLeaderboard) {
    // A profile that has never signed in.
    for (const auto& name : {"online.sqlite", "online.sqlite-wal", "online.sqlite-shm", "online-player.json"})
        std::filesystem::remove(kit::Paths::data() / name);
    launchToHome();
    ASSERT_TRUE(home());
    EXPECT_TRUE(home()->gamecenterButton()->isHidden()) << "signed out";

    OnlineCenter::sharedInstance()->service()->signInWithPlayerName("Ann", nullptr);
    advance(0.5);
    ASSERT_TRUE(OnlineCenter::sharedInstance()->isAuthenticated());
    EXPECT_FALSE(home()->gamecenterButton()->isHidden());
    snapshot("home-signed-in");

    tap(*home()->gamecenterButton());
    advance(1);
    auto* stack = home()->navigationController();
    ASSERT_TRUE(stack);
    auto leaderboard = std::dynamic_pointer_cast<LeaderboardViewController>(stack->presentedViewController());
    ASSERT_TRUE(leaderboard);

    tap(*leaderboard->backButton());
    advance(1);
    EXPECT_FALSE(stack->presentedViewController());
}

} // namespace
