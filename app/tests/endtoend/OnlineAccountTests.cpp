// A player switches to another Velmora Online account from the online centre's own screen, signs out,
// and comes back: the home list shows only the signed-in player's online games, none while signed out.
#include "app/tests/endtoend/EndToEndTest.h"
#include "app/tests/home/OnlineHomeTestSupport.h"
#include "kit/views/Label.h"
#include "online/service/AccountSectionView.h"
#include "online/service/LeaderboardViewController.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/SignInViewController.h"

namespace velmora::test {
namespace {

struct AccountWorld : OnlinePlayers {
    AccountWorld() { setUpPlayers(); }
    ~AccountWorld() {
        Services::replace<OnlineCenter>(nullptr);
        tearDownPlayers();
    }
};

TEST_F(EndToEnd, SwitchingAccountAndSigningOutFromTheOnlineCentre) {
    AccountWorld world;
    auto bob = world.signedIn("Bob");
    auto cy = world.signedIn("Cy");
    const std::string invitation = world.invitation(bob, cy);
    OnlinePlayers::play(bob.game(invitation), {{0, 3}, {1, 4}});
    world.settle();

    auto me = programProfile(world, "Cy");
    store = me.store;
    Services::replace(me.store);
    Services::replace(me.center);
    launchToHome();
    advance(1.0);

    auto onlineGamesListed = [this] {
        std::size_t count = 0;
        for (const auto& section : home()->dataSource()->sections())
            for (const auto& game : section.games())
                if (std::dynamic_pointer_cast<OnlineGame>(game)) ++count;
        return count;
    };
    auto presented = [this]() { return stack()->presentedViewController(); };
    auto openAccountSection = [&]() -> std::shared_ptr<AccountSectionView> {
        tap(*home()->gamecenterButton());
        advance(1.0);
        auto leaderboard = std::dynamic_pointer_cast<LeaderboardViewController>(presented());
        return leaderboard ? leaderboard->accountSection() : nullptr;
    };
    auto signInAs = [&](const std::string& name) {
        auto signIn = std::dynamic_pointer_cast<SignInViewController>(presented());
        ASSERT_TRUE(signIn) << name;
        for (const char letter : name)
            tap(*signIn->nameKeyboard()->keyButton(std::string(1, letter)));
        tap(*signIn->signInButton());
        advance(1.5);
    };
    ASSERT_TRUE(me.center->isAuthenticated());
    ASSERT_EQ(onlineGamesListed(), 1u);

    // Switching: the leaderboard gives way to the sign-in screen, and Cy's game leaves the list.
    auto account = openAccountSection();
    ASSERT_TRUE(account);
    EXPECT_NE(account->nameLabel()->text().find("Cy"), std::string::npos);
    snapshot("online-account-section");
    tap(*account->switchAccountButton());
    advance(1.5);
    EXPECT_FALSE(me.center->isAuthenticated());
    EXPECT_EQ(onlineGamesListed(), 0u);
    signInAs("DAN");
    ASSERT_TRUE(me.center->isAuthenticated());
    EXPECT_EQ(me.center->localPlayer().player.alias, "Dan");
    EXPECT_EQ(onlineGamesListed(), 0u);

    // Signing out: no sign-in screen until the player asks for one.
    account = openAccountSection();
    ASSERT_TRUE(account);
    tap(*account->signOutButton());
    advance(1.5);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(me.center->isAuthenticated());
    EXPECT_EQ(onlineGamesListed(), 0u);
    snapshot("online-signed-out-home");

    // Back as Cy, through the same button: the game is listed again.
    tap(*home()->gamecenterButton());
    advance(1.0);
    signInAs("CY");
    ASSERT_TRUE(me.center->isAuthenticated());
    EXPECT_EQ(me.center->localPlayer().player.playerID, cy.playerID());
    EXPECT_EQ(onlineGamesListed(), 1u);
}

} // namespace
} // namespace velmora::test
