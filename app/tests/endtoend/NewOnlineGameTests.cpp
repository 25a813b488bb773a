// A player new to Velmora Online starts an online game from the home screen: signs in, invites a
// player by name, plays the first turn and finds the game waiting for the opponent.
#include "app/tests/endtoend/EndToEndTest.h"
#include "app/tests/home/OnlineHomeTestSupport.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/SignInViewController.h"
#include "online/service/VLMatchmakerViewController.h"

namespace velmora::test {
namespace {

/// Bob signed in, and the program's own profile, all in a folder of this test.
struct OnlineWorld : OnlinePlayers {
    OnlineWorld() { setUpPlayers(); }
    ~OnlineWorld() {
        Services::replace<OnlineCenter>(nullptr);
        tearDownPlayers();
    }
};

void typeName(const NameKeyboardView& keyboard, const std::string& name,
              const std::function<void(const kit::View&)>& tap) {
    for (const char letter : name)
        tap(*keyboard.keyButton(
            std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))))));
}

TEST_F(EndToEnd, NewOnlineGameWithAPlayerInvitedByName) {
    OnlineWorld world;
    auto bob = world.signedIn("Bob");
    auto me = programProfile(world, "Cy");
    store = me.store;
    Services::replace(me.store);
    Services::replace(me.center);
    launchToHome();
    const auto tapView = [this](const kit::View& view) { tap(view); };

    tap(*home()->button());
    advance(0.5);
    auto dialog = popupOnScreen<NewGameAlertView>();
    ASSERT_TRUE(dialog);
    tap(*dialog->gameCenterButton());
    advance(1.0);
    auto signIn = std::dynamic_pointer_cast<SignInViewController>(stack()->presentedViewController());
    ASSERT_TRUE(signIn);
    typeName(*signIn->nameKeyboard(), "cy", tapView);
    tap(*signIn->signInButton());
    advance(1.5);

    auto matchmaker =
        std::dynamic_pointer_cast<VLMatchmakerViewController>(stack()->presentedViewController());
    ASSERT_TRUE(matchmaker);
    typeName(*matchmaker->nameKeyboard(), "bob", tapView);
    tap(*matchmaker->inviteButton());
    advance(1.5);
    ASSERT_FALSE(stack()->presentedViewController());
    auto screen = std::dynamic_pointer_cast<OnlineGameViewController>(stack()->topViewController());
    ASSERT_TRUE(screen);
    auto game = std::dynamic_pointer_cast<OnlineGame>(screen->game());
    ASSERT_TRUE(game);

    tapSquare(*screen, {0, 3});
    advance(1.0);
    tapSquare(*screen, {1, 4});
    advance(2.0);
    EXPECT_FALSE(game->isYourTurn());
    snapshot("online-new-game-first-turn");

    tap(*screen->backButton());
    advance(1.0);
    ASSERT_EQ(stack()->topViewController(), std::static_pointer_cast<kit::ViewController>(home()));
    const auto& waiting = home()->dataSource()->sections()[GamesMenuSectionTypeWaitingForOpponent].games();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting.front(), std::static_pointer_cast<Game>(game));

    // Bob finds the invitation with Cy's plays in it.
    bob.center->loadExistingGames(nullptr);
    advance(0.5);
    auto bobs = bob.game(game->matchID());
    ASSERT_TRUE(bobs);
    EXPECT_TRUE(bobs->isPendingInvite());
    EXPECT_EQ(bobs->opponent()->title(), "Cy");
}

} // namespace
} // namespace velmora::test
