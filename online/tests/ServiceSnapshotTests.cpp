// Pictures of each Velmora Online screen on each device, for people to look at.
#include "ServiceTestSupport.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/gamekit/remote/tests/ScriptedMatchServer.h"
#include "kit/views/Label.h"
#include "kit/views/ScrollView.h"
#include "online/service/FriendRequestComposeViewController.h"
#include "online/service/LeaderboardViewController.h"
#include "online/service/SignInViewController.h"
#include "online/service/VLMatchmakerViewController.h"
#include "ui/buttons/VLIconButton.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture that shares one filled embedded service across every device, so each device's pictures
// show the same match, ratings and friend request.
class ServicePictures : public test::ServiceScreenTest {
protected:
    // Ann has lost a rated match to Bob and has a friend request from Cid.
    void fillService() {
        ann = signedIn("Ann");
        bob = signedIn("Bob");
        cid = signedIn("Cid");
        std::optional<kit::TurnBasedMatch> match;
        // Each completion overwrites match with the value it is given; the error is ignored, so
        // every later step works on whatever the latest call returned.
        auto keep = [&](std::optional<kit::TurnBasedMatch> m, std::optional<kit::Error>) { match = m; };
        // Ann opens a match that invites Bob; advancing the virtual clock lets the completion run,
        // so match is set before it is dereferenced below.
        ann.service->findMatch({2, 2, 0, {bob.playerID()}}, keep);
        advance(0.1);
        // Ann hands the turn to participant 1, Bob, with one byte of match data, which makes the
        // invitation reach him.
        ann.service->endTurn(*match, {match->participants[1]}, OnlineCenter::defaultTurnTimeout(), Bytes{1},
                             keep);
        advance(0.1);
        bob.service->acceptInvite(*match, keep);
        advance(0.1);
        // Outcomes are set on the local copy of the match, which endMatchInTurn then sends: Ann
        // lost, Bob won.
        match->participants[0].matchOutcome = kit::MatchOutcome::Lost;
        match->participants[1].matchOutcome = kit::MatchOutcome::Won;
        // Bob ends the match on his turn and reports 1016 for himself and 984 for Ann on the
        // velmora.elo leaderboard, which the leaderboard picture later shows.
        bob.service->endMatchInTurn(
            *match, {}, {{"velmora.elo", bob.playerID(), 1016}, {"velmora.elo", ann.playerID(), 984}}, keep);
        // No completion is given; the advance below lets the request reach Ann's inbox.
        cid.service->sendFriendRequest({ann.playerID()}, {}, nullptr);
        advance(0.1);
    }

    // Kept as members so the profiles, and the services behind them, outlive fillService and stay
    // available to every device's pass.
    test::ServiceProfile ann, bob, cid;
};

TEST_F(ServicePictures, EachScreenOnEachDevice) {
    bool filled = false;
    for (const auto& [device, deviceProfile] : test::everyDevice()) {
        // The home stack is rebuilt for each device so the window lays out at that device's size.
        useDevice(deviceProfile);
        showHome();
        // The service is filled only on the first pass, because the database persists in the
        // folder until TearDown; filling again would add a second match and request.
        if (!filled) fillService(), filled = true;
        const std::string suffix = std::string("-") + device;

        // A fresh, device-specific name gives a profile that has never signed in, so
        // authenticating presents the sign-in screen asserted below.
        auto newcomer = profile(std::string("dan-") + device);
        newcomer.center->setup();
        advance(0.1);
        newcomer.center->authenticateLocalPlayerFromController(stack);
        advance(1);
        auto signIn = std::dynamic_pointer_cast<SignInViewController>(presented());
        ASSERT_TRUE(signIn);
        // The name is typed on the on-screen keyboard before signIn() is called, and the picture
        // is taken after that.
        type(*signIn->nameKeyboard(), "ANN");
        signIn->signIn();
        advance(1);
        picture("sign-in" + suffix);
        signIn->dismissViewControllerAnimated(false);
        advance(1);

        // On a server: account, password and the server's address, typed on the computer's keyboard.
        kit::testing::ScriptedMatchServer server;
        kit::RemoteMatchServiceOptions options;
        options.address = server.address();
        options.profilePath = folder / "online-account.json";
        auto remote = std::make_shared<kit::RemoteMatchService>(options);
        auto remoteCenter =
            std::make_shared<OnlineCenter>(remote, std::make_shared<MatchCatalog>(remote), "velmora.elo");
        OnlineServiceScreens::install(*remoteCenter);
        remoteCenter->setup();
        advance(0.1);
        remoteCenter->authenticateLocalPlayerFromController(stack);
        advance(1);
        ASSERT_TRUE(std::dynamic_pointer_cast<SignInViewController>(presented()));
        // Tab moves the focus from field to field; the picture is taken with the server field
        // focused and nothing submitted.
        host->typeText("ann");
        host->pressKey(kit::EditingKey::Tab);
        host->typeText("Secret-12");
        host->pressKey(kit::EditingKey::Tab);
        picture("sign-in-remote" + suffix);
        presented()->dismissViewControllerAnimated(false);
        advance(1);

        // The matchmaker is shown with "BOB" typed into its name keyboard, so the picture includes
        // a search in progress.
        auto matchmaker = std::make_shared<VLMatchmakerViewController>(ann.service, std::nullopt);
        present(matchmaker);
        type(*matchmaker->nameKeyboard(), "BOB");
        picture("matchmaker" + suffix);
        matchmaker->dismissViewControllerAnimated(false);
        advance(1);

        present(std::make_shared<LeaderboardViewController>(ann.service, "velmora.elo"));
        picture("leaderboard" + suffix);
        presented()->dismissViewControllerAnimated(false);
        advance(1);

        // The compose screen is shown for a request from Ann to Bob, built by Ann's center.
        FriendRequestComposeViewController::presentFrom(
            stack, ann.center->sendFriendRequestWithIdentifier(bob.playerID()), {});
        advance(1);
        picture("friend-request" + suffix);
        presented()->dismissViewControllerAnimated(false);
        advance(1);
    }
}

// The server sign-in with an address refused, in each language, then with an error far longer than
// any the program says: nothing is pushed out of the window, nothing has to be scrolled to, and the
// refusal itself is shown whole.
TEST_F(ServicePictures, TheSignInFormKeepsEveryControlInTheWindowWhateverTheError) {
    // One scripted server serves every device and language; each pass builds its own service and
    // center pointing at it.
    kit::testing::ScriptedMatchServer server;
    // Converting each control's bounds to nullptr gives a box that is compared with the window's
    // bounds, so any control pushed past an edge fails, whichever view contains it.
    auto expectEverythingInTheWindow = [&](const SignInViewController& signIn, const std::string& where) {
        const kit::Rect inside = window->bounds();
        const std::vector<std::shared_ptr<kit::View>> controls{
            signIn.accountButton(),      signIn.passwordButton(), signIn.serverButton(),
            signIn.nameKeyboard(),       signIn.errorLabel(),     signIn.signInButton(),
            signIn.createAccountButton()};
        for (const auto& control : controls) {
            const kit::Rect box = control->convertRectTo(control->bounds(), nullptr);
            EXPECT_GE(box.minY(), inside.minY()) << where;
            EXPECT_LE(box.maxY(), inside.maxY()) << where;
            EXPECT_GE(box.minX(), inside.minX()) << where;
            EXPECT_LE(box.maxX(), inside.maxX()) << where;
        }
        const auto& column = signIn.columnView();
        // If the column's content is taller than its own height, the player would have to scroll;
        // the half point allows for rounding.
        EXPECT_LE(column->contentSize().height, column->bounds().size.height + 0.5) << where;
        EXPECT_FALSE(signIn.errorLabel()->text().empty()) << where;
    };
    for (const auto& [device, deviceProfile] : test::everyDevice()) {
        for (const char* language : test::kEveryLanguage) {
            const std::string where = std::string(device) + "-" + language;
            useDevice(deviceProfile);
            showHome();
            // The language is set before the center is built so the sign-in screen and its error
            // are in that language.
            Services::languagesHandler()->setLang(std::string(language));
            kit::RemoteMatchServiceOptions options;
            options.address = server.address();
            options.profilePath = folder / "online-account.json";
            auto remote = std::make_shared<kit::RemoteMatchService>(options);
            auto center =
                std::make_shared<OnlineCenter>(remote, std::make_shared<MatchCatalog>(remote), "velmora.elo");
            OnlineServiceScreens::install(*center);
            center->setup();
            advance(0.1);
            center->authenticateLocalPlayerFromController(stack);
            advance(1);
            auto signIn = std::dynamic_pointer_cast<SignInViewController>(presented());
            ASSERT_TRUE(signIn) << where;
            host->typeText("ann");
            host->pressKey(kit::EditingKey::Tab);
            host->typeText("Secret-12");
            host->pressKey(kit::EditingKey::Tab);
            // Backspace is pressed once per character of the server's address, erasing that many
            // characters from the server field before the refused address is typed.
            for (std::size_t i = 0; i < server.address().size(); ++i)
                host->pressKey(kit::EditingKey::Backspace);
            host->typeText("http://example.org:8000");
            tapView(signIn->signInButton());
            expectEverythingInTheWindow(*signIn, where);
            // The error the player gets is read whole: it says what to do in its last words.
            const auto& error = signIn->errorLabel();
            // The label's height must reach the height its text needs at its width: if it needs
            // 40.2, the ceiling is 41 and the label must be at least 40.5 high.
            EXPECT_GE(error->bounds().size.height + 0.5,
                      std::ceil(error->sizeThatFits({error->bounds().size.width, 0}).height))
                << where << ": " << error->text();
            // Pictures are taken for one language per case only, German here and Japanese for the
            // long error.
            if (std::string(language) == "de") picture("sign-in-address-error-" + where);

            // Twelve copies of the real error, joined by spaces, give text far longer than any
            // message the program shows.
            std::string endless;
            for (int i = 0; i < 12; ++i)
                endless += signIn->errorLabel()->text() + " ";
            signIn->errorLabel()->setText(endless);
            // Marking the view then laying out the window at once lets the checks see frames for
            // the new text without advancing the clock.
            signIn->view()->setNeedsLayout();
            window->layoutIfNeeded();
            expectEverythingInTheWindow(*signIn, where + "-endless");
            if (std::string(language) == "ja") picture("sign-in-endless-error-" + where);
            signIn->dismissViewControllerAnimated(false);
            advance(1);
        }
    }
    // The language is reset so later tests do not run in the last language of this loop.
    Services::languagesHandler()->setLang(std::nullopt);
}

} // namespace
} // namespace velmora
