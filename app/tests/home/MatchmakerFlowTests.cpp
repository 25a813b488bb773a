// A new online game from the home screen: the new-game dialog's online choice opens the matchmaker
// (after signing in when needed), and the match it finds opens on the online game screen.
#include "app/dialogs/NewGameAlertView.h"
#include "app/home/HomeOnlineCoordinator.h"
#include "app/tests/home/OnlineHomeTestSupport.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "kit/views/Button.h"
#include "kit/views/NavigationController.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/SignInViewController.h"
#include "online/service/VLMatchmakerViewController.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/popups/ErrorAlertView.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Runs the home screen as an online player and reaches the matchmaker through the new-game dialog.
class MatchmakerFlowTest : public OnlineHomeTest {
protected:
    kit::NavigationController& stack() { return *home()->navigationController(); }
    std::shared_ptr<VLMatchmakerViewController> matchmaker() {
        // Null when nothing is presented or the presented controller is not the matchmaker.
        return std::dynamic_pointer_cast<VLMatchmakerViewController>(stack().presentedViewController());
    }
    // An ASSERT here returns only from this helper, so callers check the outcome afterwards
    // through matchmaker().
    void tapOnlineChoice() {
        tap(*home()->button());
        advance(0.5);
        auto dialog = home()->existingAlertView();
        ASSERT_TRUE(dialog);
        tap(*dialog->gameCenterButton());
    }
};

TEST_F(MatchmakerFlowTest, TheOnlineChoiceOpensTheMatchmakerAndItsMatchOpensOnTheGameScreen) {
    launchAs("Ann");
    tapOnlineChoice();
    advance(1.0);
    auto shown = matchmaker();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(home()->existingAlertView()) << "the dialog steps aside";
    // The request's player group comes from the default rating.
    EXPECT_EQ(shown->matchRequest().playerGroup,
              ELOEngine::playerGroupFromRating(ELOEngine::defaultRating()));
    snapshot("online-matchmaker");

    // Typing Bob's name and inviting him makes a match with Bob, who was signed in by the fixture.
    for (const char* key : {"b", "o", "b"})
        shown->nameKeyboard()->typeKey(key);
    tap(*shown->inviteButton());
    advance(1.5);
    // After the invitation the matchmaker is dismissed and the online game screen is pushed.
    EXPECT_FALSE(stack().presentedViewController());
    auto screen = std::dynamic_pointer_cast<OnlineGameViewController>(stack().topViewController());
    ASSERT_TRUE(screen);
    auto game = std::dynamic_pointer_cast<OnlineGame>(screen->game());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->opponent()->playerID(), bob.playerID());
    // Ann made the match, so she moves first. Her store now holds exactly that one online game.
    EXPECT_TRUE(game->isYourTurn());
    EXPECT_EQ(me.store->onlineGames().size(), 1u);
}

TEST_F(MatchmakerFlowTest, ClosingTheMatchmakerMakesNoMatch) {
    launchAs("Ann");
    tapOnlineChoice();
    advance(1.0);
    auto shown = matchmaker();
    ASSERT_TRUE(shown);
    tap(*shown->backButton());
    advance(1.0);
    EXPECT_FALSE(stack().presentedViewController());
    // Closing the matchmaker leaves the home screen on top and stores no game.
    EXPECT_EQ(stack().topViewController(), std::static_pointer_cast<kit::ViewController>(home()));
    EXPECT_TRUE(me.store->onlineGames().empty());
}

TEST_F(MatchmakerFlowTest, AMatchmakerThatFailsClosesAndSaysWhy) {
    launchAs("Ann");
    tapOnlineChoice();
    advance(1.0);
    auto shown = matchmaker();
    ASSERT_TRUE(shown);
    // The coordinator's failure callback is called directly, standing for a matchmaker that
    // failed.
    home()->onlineCoordinator()->matchmakerDidFail(*shown, kit::Error{"test", 1, "no network"});
    advance(1.0);
    EXPECT_FALSE(stack().presentedViewController());
    const auto& views = window()->subviews();
    EXPECT_TRUE(std::any_of(views.begin(), views.end(), [](const auto& view) {
        return static_cast<bool>(std::dynamic_pointer_cast<ErrorAlertView>(view));
    }));
}

TEST_F(MatchmakerFlowTest, SignedOutTheMatchmakerFollowsTheSignIn) {
    // Cy was never signed in by the fixture, so choosing online has to go through sign-in first.
    launchAs("Cy");
    tap(*home()->button());
    advance(0.5);
    auto dialog = home()->existingAlertView();
    ASSERT_TRUE(dialog);
    const auto onlineButton = dialog->gameCenterButton();
    tap(*onlineButton);
    // The coordinator remembers that the matchmaker is wanted once sign-in succeeds, and the
    // online button shows it is loading meanwhile.
    EXPECT_TRUE(home()->onlineCoordinator()->shouldShowMatchmaker());
    EXPECT_TRUE(onlineButton->isLoading());
    advance(1.0);
    // The sign-in screen came up and the dialog made way for it.
    auto signIn = std::dynamic_pointer_cast<SignInViewController>(stack().presentedViewController());
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(home()->existingAlertView());

    for (const char* key : {"c", "y"})
        signIn->nameKeyboard()->typeKey(key);
    tap(*signIn->signInButton());
    advance(0.1);
    // The matchmaker follows the sign-in only after a delay, not at once.
    EXPECT_FALSE(matchmaker()) << "a moment after signing in";
    advance(1.5);
    EXPECT_TRUE(matchmaker());
    // Once the matchmaker is shown, the pending flag is cleared so that a later sign-in does not
    // open it again.
    EXPECT_FALSE(home()->onlineCoordinator()->shouldShowMatchmaker());
}

} // namespace
} // namespace velmora::test
