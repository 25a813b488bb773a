// The Velmora Online screens driven with taps against the real embedded service.
#include "ServiceTestSupport.h"
#include "core/services/Localization.h"
#include "core/services/TextFormat.h"
#include "kit/foundation/TextCase.h"
#include "kit/matchwire/MatchJson.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/gamekit/remote/tests/ScriptedMatchServer.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "kit/views/ScrollView.h"
#include "online/photos/PlayerPhotoEntry.h"
#include "online/service/FriendRequestComposeViewController.h"
#include "online/service/FriendRequestRowView.h"
#include "online/service/LeaderboardRowView.h"
#include "online/service/LeaderboardViewController.h"
#include "online/service/SignInViewController.h"
#include "online/service/VLMatchmakerViewController.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"
#include "ui/style/ThemeHandler.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Looks up the expected text the same way the screens do, so the checks do not depend on the
// current language.
std::string localized(const std::string& key) {
    return Localization::sharedInstance().localizedString(key);
}

class ServiceSignIn : public test::ServiceScreenTest {};

// Asking to authenticate with no saved player presents the sign-in screen over the stack.
TEST_F(ServiceSignIn, PickingANameSignsInAndClosesTheScreen) {
    auto ann = profile("ann");
    ann.center->setup();
    advance(0.1);
    ann.center->authenticateLocalPlayerFromController(stack);
    advance(1);
    auto screen = std::dynamic_pointer_cast<SignInViewController>(presented());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->signInButton()->isEnabled()) << "no name yet";

    type(*screen->nameKeyboard(), "ANN LEE");
    // The keyboard capitalises the start of each word: ANN LEE is kept as Ann Lee.
    EXPECT_EQ(screen->nameKeyboard()->text(), "Ann Lee");
    tapView(screen->signInButton());

    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusAuthenticated);
    EXPECT_EQ(ann.center->localPlayer().player.alias, "Ann Lee");
    EXPECT_FALSE(presented());
}

TEST_F(ServiceSignIn, ATakenNameIsSaidOnTheScreenAndAnotherOneWorks) {
    signedIn("Bob");
    auto bob2 = profile("bob2");
    bob2.center->setup();
    advance(0.1);
    bob2.center->authenticateLocalPlayerFromController(stack);
    advance(1);
    auto screen = std::dynamic_pointer_cast<SignInViewController>(presented());
    ASSERT_TRUE(screen);

    // Bob is already signed in, so this name is refused and the screen stays up with the player
    // still pending.
    type(*screen->nameKeyboard(), "BOB");
    tapView(screen->signInButton());
    EXPECT_EQ(screen->errorLabel()->text(), localized("online_error_name_taken"));
    EXPECT_EQ(bob2.center->onlineStatus(), OnlineStatusAuthenticationPending);
    EXPECT_EQ(presented(), screen);

    // Appending 2 turns the name into Bob2, which is free, and clears the error as soon as it is
    // typed.
    type(*screen->nameKeyboard(), "2");
    EXPECT_EQ(screen->errorLabel()->text(), "") << "typing clears the complaint";
    tapView(screen->signInButton());
    EXPECT_EQ(bob2.center->localPlayer().player.alias, "Bob2");
}

TEST_F(ServiceSignIn, TheKeyboardKeepsNamesTheServiceAccepts) {
    NameKeyboardView keyboard;
    // In the expected text, each _ key gives at most one space and never a leading one, and < on
    // an empty entry changes nothing.
    for (const char* key : {"_", "<", "A", "_", "_", "B"})
        keyboard.typeKey(key);
    EXPECT_EQ(keyboard.text(), "A B") << "no leading or double spaces";
    // Thirty keys are more than the cap, and the text stops growing at kMaximumLength.
    for (int i = 0; i < 30; ++i)
        keyboard.typeKey("X");
    EXPECT_EQ(keyboard.text().size(), NameKeyboardView::kMaximumLength);
}

TEST_F(ServiceSignIn, ClosingTheScreenCancelsAndAskingAgainShowsIt) {
    auto ann = profile("ann");
    ann.center->setup();
    advance(0.1);
    ann.center->authenticateLocalPlayerFromController(stack);
    advance(1);
    auto screen = std::dynamic_pointer_cast<SignInViewController>(presented());
    ASSERT_TRUE(screen);
    // Backing out dismisses the screen and leaves the player unauthenticated; a second request
    // presents a new sign-in screen.
    tapView(screen->backButton());
    EXPECT_FALSE(presented());
    EXPECT_FALSE(ann.center->isAuthenticated());

    ann.center->authenticateLocalPlayerFromController(stack);
    advance(1);
    screen = std::dynamic_pointer_cast<SignInViewController>(presented());
    ASSERT_TRUE(screen);
    type(*screen->nameKeyboard(), "ANN");
    tapView(screen->signInButton());
    EXPECT_TRUE(ann.center->isAuthenticated());
}

// The server's form: account and password on the game's keys, refusals said on the screen.
TEST_F(ServiceSignIn, AServerAsksForAnAccountAndPassword) {
    kit::testing::ScriptedMatchServer server;
    // Answering event polls with an empty list lets the remote service run without errors between
    // the scripted sign-in replies.
    server.answer("GET", "/v1/events", 200, R"({"events":[]})");
    kit::RemoteMatchServiceOptions options;
    options.address = server.address();
    options.profilePath = folder / "online-account.json";
    auto service = std::make_shared<kit::RemoteMatchService>(options);
    auto center =
        std::make_shared<OnlineCenter>(service, std::make_shared<MatchCatalog>(service), "velmora.elo");
    OnlineServiceScreens::install(*center);
    center->setup();
    advance(0.1);
    center->authenticateLocalPlayerFromController(stack);
    advance(1);
    auto screen = std::dynamic_pointer_cast<SignInViewController>(presented());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->asksForAccount());
    EXPECT_FALSE(screen->signInButton()->isEnabled());

    type(*screen->nameKeyboard(), "ANN");
    // Switching to the password entry hands the same keys to that entry, which starts empty.
    tapView(screen->passwordButton());
    EXPECT_EQ(screen->nameKeyboard()->text(), "") << "the keys now type the password";
    type(*screen->nameKeyboard(), "SECRET12");
    EXPECT_TRUE(screen->signInButton()->isEnabled());
    // Eight typed characters show as eight dots in the password button's title.
    const std::string dots = NameKeyboardView::dots(8);
    EXPECT_NE(screen->passwordButton()->title().find(dots), std::string::npos);
    for (const auto& title : {screen->passwordButton()->title(), screen->accountButton()->title()})
        EXPECT_EQ(title.find("ECRET"), std::string::npos) << "the password is never shown: " << title;
    // Returning to the account entry brings back the name as it was kept, Ann.
    tapView(screen->accountButton());
    EXPECT_EQ(screen->nameKeyboard()->text(), "Ann");
    tapView(screen->passwordButton());

    // A lock-out says how long it lasts when the server says (Retry-After).
    struct Refusal {
        int status;
        std::string body;
        std::string retryAfter;
        std::string text;
    };
    // Each case scripts a refusal: 401 with an error body, 429 with no Retry-After, and 429 with
    // 45 and 281 seconds. The test expects 45 shown as seconds and 281 as 5 minutes (281/60 is
    // about 4.7, rounded up).
    for (const auto& refusal :
         {Refusal{401, R"({"error":{"code":3,"message":"no"}})", "", localized("online_error_wrong_password")},
          Refusal{429, "", "", localized("online_error_too_many_attempts")},
          Refusal{429, "", "45", TextFormat::fill(localized("online_error_too_many_attempts_seconds"), {"45"})},
          Refusal{429, "", "281", TextFormat::fill(localized("online_error_too_many_attempts_minutes"), {"5"})}}) {
        // The handler copies the case by value, so it still holds its fields when the server calls
        // it after this loop pass ends.
        server.on("POST", "/v1/sessions", [refusal](const httplib::Request&, httplib::Response& response) {
            response.status = refusal.status;
            if (!refusal.retryAfter.empty()) response.set_header("Retry-After", refusal.retryAfter);
            if (!refusal.body.empty()) response.set_content(refusal.body, "application/json");
        });
        tapView(screen->signInButton());
        EXPECT_EQ(screen->errorLabel()->text(), refusal.text);
        EXPECT_EQ(presented(), screen);
    }
    // A 409 on account creation is reported as the name-taken text.
    server.answer("POST", "/v1/accounts", 409, R"({"error":{"code":13,"message":"taken"}})");
    tapView(screen->createAccountButton());
    EXPECT_EQ(screen->errorLabel()->text(), localized("online_error_name_taken"));
    picture("signin-remote");

    // Three rubouts shorten the password to five characters, and creating an account is refused on
    // the screen without any request reaching the server.
    type(*screen->nameKeyboard(), "<<<");
    server.clearRequests();
    tapView(screen->createAccountButton());
    EXPECT_EQ(screen->errorLabel()->text(), localized("online_error_password_too_short"));
    EXPECT_TRUE(server.requestsTo("/v1/accounts").empty());

    type(*screen->nameKeyboard(), "XYZ");
    server.answer("POST", "/v1/accounts", 201,
                  kit::MatchJson::write(kit::MatchJson::toJson(
                      kit::AccountSession{{"P:ann", "Ann", "Ann", false, ""}, "tok", 1766000000})));
    tapView(screen->createAccountButton());
    EXPECT_EQ(center->onlineStatus(), OnlineStatusAuthenticated);
    EXPECT_EQ(center->localPlayer().player.alias, "Ann");
    EXPECT_FALSE(presented());
    const auto sent = kit::MatchJson::parseObject(server.requestsTo("/v1/accounts").back().body);
    // The test expects Secrexyz: the typed password minus three rubouts, then XYZ, with the keys'
    // casing leaving only the first letter capital.
    EXPECT_EQ((*sent)["password"].asString(), "Secrexyz");
}

// The server's form typed on the computer's keyboard, and the server's address changed on it.
class ServiceRemoteSignIn : public test::ServiceScreenTest {
protected:
    // Builds a remote service pointed at the given address, installs the screens and asks to
    // authenticate, returning the sign-in screen if one was presented.
    std::shared_ptr<SignInViewController> open(const std::string& address) {
        kit::RemoteMatchServiceOptions options;
        options.address = address;
        options.profilePath = folder / "online-account.json";
        service = std::make_shared<kit::RemoteMatchService>(options);
        center =
            std::make_shared<OnlineCenter>(service, std::make_shared<MatchCatalog>(service), "velmora.elo");
        OnlineServiceScreens::install(*center);
        center->setup();
        advance(0.1);
        center->authenticateLocalPlayerFromController(stack);
        advance(1);
        return std::dynamic_pointer_cast<SignInViewController>(presented());
    }
    // Rubs the chosen entry out and types `text` in its place.
    void retype(const std::string& text) {
        // 300 rubouts clear any entry up to that length before the new text is typed.
        for (std::size_t i = 0; i < 300; ++i)
            host->pressKey(kit::EditingKey::Backspace);
        host->typeText(text);
    }
    static std::string session() {
        return kit::MatchJson::write(kit::MatchJson::toJson(
            kit::AccountSession{{"P:ann", "Ann Lee", "Ann Lee", false, ""}, "tok", 1766000000}));
    }
    // The credentials of the last sign-in a server got.
    static kit::AccountCredentials sentTo(kit::testing::ScriptedMatchServer& server) {
        auto requests = server.requestsTo("/v1/sessions");
        // With no sign-in request, or a body that does not parse, empty credentials are returned,
        // so the comparison in the caller fails.
        if (requests.empty()) return {};
        return kit::MatchJson::fromJson<kit::AccountCredentials>(
                   kit::Value(*kit::MatchJson::parseObject(requests.back().body)))
            .valueOr({});
    }

    std::shared_ptr<kit::RemoteMatchService> service;
    std::shared_ptr<OnlineCenter> center;
};

TEST_F(ServiceRemoteSignIn, TypedTextReachesTheChosenEntryAndReturnSignsIn) {
    kit::testing::ScriptedMatchServer server;
    server.answer("GET", "/v1/events", 200, R"({"events":[]})");
    auto screen = open(server.address());
    ASSERT_TRUE(screen && screen->serverButton());
    // The host takes typed text from the computer's keyboard while the sign-in screen is up, and
    // stops once it closes.
    EXPECT_TRUE(host->takesText());
    const std::string serverTitle = screen->serverButton()->title();
    // The title begins with the first six bytes of the uppercased field label.
    EXPECT_EQ(serverTitle.find(kit::uppercased(localized("online_server_field")).substr(0, 6)), 0u)
        << "the label in the buttons' capitals";
    EXPECT_NE(serverTitle.find(server.address()), std::string::npos) << "the address in use, as it is";
    EXPECT_EQ(serverTitle.find("HTTP://"), std::string::npos);

    // The doubled space collapses to one and the ! is dropped, giving Ann Lee.
    host->typeText("ann  lee!");
    EXPECT_EQ(screen->nameKeyboard()->text(), "Ann Lee") << "a name keeps its rules";
    // Tab as the window host hands it: the ring marks the entry being edited, inside the window.
    EXPECT_TRUE(host->pressKey(kit::KeyPress{kit::Key::Tab}));
    EXPECT_EQ(screen->editedEntry(), SignInViewController::Entry::Password);
    const auto& ring = *host->keyboard().ring();
    ASSERT_FALSE(ring.isHidden()) << "Tab shows where it went";
    const kit::Rect entry = screen->passwordButton()->convertRectTo(screen->passwordButton()->bounds(), nullptr);
    // The focus ring surrounds the password button in window coordinates and stays inside the
    // window.
    EXPECT_TRUE(ring.frame().contains(entry));
    EXPECT_TRUE(screen->view()->window()->bounds().contains(ring.frame()));
    const std::string password = "pä$$ w0rD!";
    host->typeText(password + "x");
    // The extra x is rubbed out, so the password sent is exactly the ten characters before it.
    host->pressKey(kit::EditingKey::Backspace);
    // The ä takes two bytes, so the password is ten characters but eleven bytes; ten dots show
    // counting by character.
    EXPECT_NE(screen->passwordButton()->title().find(NameKeyboardView::dots(10)), std::string::npos)
        << "a dot for each character, not each byte";
    EXPECT_EQ(screen->passwordButton()->title().find("w0rD"), std::string::npos);
    // A second Tab moves to the server entry and shows the address in use; a third wraps back to
    // the account.
    host->pressKey(kit::EditingKey::Tab);
    EXPECT_EQ(screen->editedEntry(), SignInViewController::Entry::Server);
    EXPECT_EQ(screen->nameKeyboard()->text(), server.address());
    host->pressKey(kit::EditingKey::Tab);
    EXPECT_EQ(screen->editedEntry(), SignInViewController::Entry::Account);

    server.answer("POST", "/v1/sessions", 200, session());
    // Return signs in from whichever entry is being edited.
    host->pressKey(kit::EditingKey::Return);
    advance(1);
    EXPECT_EQ(sentTo(server), (kit::AccountCredentials{"Ann Lee", password})) << "the password as typed";
    EXPECT_EQ(center->onlineStatus(), OnlineStatusAuthenticated);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(host->takesText());
}

TEST_F(ServiceRemoteSignIn, AChangedServerIsTheOneSignedInTo) {
    kit::testing::ScriptedMatchServer first, second;
    for (auto* server : {&first, &second})
        server->answer("GET", "/v1/events", 200, R"({"events":[]})");
    second.answer("POST", "/v1/sessions", 200, session());
    auto screen = open(first.address());
    ASSERT_TRUE(screen && screen->serverButton());
    host->typeText("ann");
    host->pressKey(kit::EditingKey::Tab);
    host->typeText("Secret-12");
    tapView(screen->serverButton());
    // The trailing slash is accepted, and the service's location ends up equal to the second
    // server's address without it.
    retype(second.address() + "/");
    tapView(screen->signInButton());

    EXPECT_EQ(sentTo(second).name, "Ann");
    // The first server never receives a sign-in request, so the credentials go only to the changed
    // address.
    EXPECT_TRUE(first.requestsTo("/v1/sessions").empty());
    EXPECT_EQ(service->location(), second.address());
    EXPECT_EQ(center->onlineStatus(), OnlineStatusAuthenticated);
}

TEST_F(ServiceRemoteSignIn, ARefusedAddressSaysWhyAndSendsNothing) {
    kit::testing::ScriptedMatchServer server;
    server.answer("GET", "/v1/events", 200, R"({"events":[]})");
    server.answer("POST", "/v1/sessions", 200, session());
    auto screen = open(server.address());
    ASSERT_TRUE(screen && screen->serverButton());
    host->typeText("ann");
    host->pressKey(kit::EditingKey::Tab);
    host->typeText("Secret-12");
    host->pressKey(kit::EditingKey::Tab);
    const std::pair<std::string, const char*> refused[] = {
        {"http://10.0.0.2:8080", "online_error_address_plain_http"},
        {"server.example:8443", "online_error_address_not_http"},
        {"https://server.example/velmora", "online_error_address_extra"},
        {"https://user@server.example", "online_error_address_extra"},
        {"https://bad_host", "online_error_address_host"},
    };
    // Each refused address leaves the service's location unchanged, keeps the screen up, and shows
    // that address's own reason.
    for (const auto& [address, key] : refused) {
        retype(address);
        EXPECT_EQ(screen->nameKeyboard()->text(), address);
        host->pressKey(kit::EditingKey::Return);
        advance(1);
        EXPECT_EQ(screen->errorLabel()->text(), localized(key)) << address;
        EXPECT_FALSE(localized(key).empty());
        EXPECT_EQ(service->location(), server.address());
        EXPECT_EQ(presented(), screen);
    }
    picture("signin-remote-refused-address");
    // None of the refused addresses sent a sign-in request.
    EXPECT_TRUE(server.requestsTo("/v1/sessions").empty());
}

// What the computer's keyboard may put in each kind of entry.
TEST_F(ServiceSignIn, EachEntryKeepsOnlyWhatItsKindTakes) {
    using Kind = NameKeyboardView::Kind;
    struct Case {
        Kind kind;
        std::string typed;
        std::string kept;
    };
    const std::string tooLong(70, 'p');
    const Case cases[] = {
        {Kind::Name, " ann\tlee-9 é", "Annlee9 "},
        {Kind::Name, "bob  cid", "Bob Cid"},
        {Kind::Password, "Pa ss\x7f\x01wörd\xc2\x85€", "Pa sswörd€"},
        {Kind::Password, "ok\xff\xc3(", "ok("},
        {Kind::Password, tooLong, std::string(64, 'p')},
        {Kind::Password, std::string(63, 'p') + "é", std::string(63, 'p')},
        {Kind::Address, "HTTPS://host:8443/ é\t", "HTTPS://host:8443/"},
    };
    for (const auto& c : cases) {
        NameKeyboardView keyboard;
        keyboard.setKind(c.kind);
        keyboard.insertText(c.typed);
        EXPECT_EQ(keyboard.text(), c.kept) << c.typed;
    }

    NameKeyboardView password;
    password.setSecure(true);
    password.insertText("aé€");
    // The € takes three bytes, and one rubout removes all of them, leaving aé.
    password.pressEditingKey(kit::EditingKey::Backspace);
    EXPECT_EQ(password.text(), "aé") << "a rubout takes a whole character";
    password.typeKey("X");
    EXPECT_EQ(password.text(), "aéx") << "the game's keys type as before";
    NameKeyboardView address;
    address.setKind(Kind::Address);
    // For an address, L types as l, the space key types nothing, and the digit is kept, giving l0.
    for (const char* key : {"L", "_", "0"})
        address.typeKey(key);
    EXPECT_EQ(address.text(), "l0") << "the game's keys type small letters and no space";
}

// Notes how the matchmaker ended.
struct MatchmakerOutcome : VLMatchmakerViewControllerDelegate {
    void turnBasedMatchmakerViewControllerDidFindMatch(VLMatchmakerViewController& matchmaker,
                                                       const kit::TurnBasedMatch& found) override {
        match = found;
        matchmaker.dismissViewControllerAnimated(true);
    }
    void turnBasedMatchmakerViewControllerWasCancelled(VLMatchmakerViewController& matchmaker) override {
        cancelled = true;
        matchmaker.dismissViewControllerAnimated(true);
    }
    void matchmakerDidFail(VLMatchmakerViewController& matchmaker, const kit::Error& failure) override {
        error = failure;
        matchmaker.dismissViewControllerAnimated(true);
    }
    std::optional<kit::TurnBasedMatch> match;
    std::optional<kit::Error> error;
    bool cancelled = false;
};

class ServiceMatchmaker : public test::ServiceScreenTest {
protected:
    std::shared_ptr<VLMatchmakerViewController> open(test::ServiceProfile& who) {
        auto matchmaker = std::make_shared<VLMatchmakerViewController>(who.service, std::nullopt);
        matchmaker->setMatchmakerDelegate(outcome);
        present(matchmaker);
        return matchmaker;
    }
    // Each fixture starts with an empty outcome, which open() sets as the matchmaker's delegate.
    std::shared_ptr<MatchmakerOutcome> outcome = std::make_shared<MatchmakerOutcome>();
};

TEST_F(ServiceMatchmaker, InvitingByNameMakesAMatchTheOtherPlayerSees) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto matchmaker = open(ann);
    type(*matchmaker->nameKeyboard(), "BOB");
    tapView(matchmaker->inviteButton());

    ASSERT_TRUE(outcome->match);
    EXPECT_FALSE(presented());
    ASSERT_EQ(outcome->match->participants.size(), 2u);
    EXPECT_EQ(outcome->match->participants[0].playerID, ann.playerID());
    // The inviter is the first participant and the invited player the second.
    EXPECT_EQ(outcome->match->participants[1].playerID, bob.playerID());

    // Bob's first look at his matches finds it, with him invited once Ann has played.
    std::vector<kit::TurnBasedMatch> bobsMatches;
    bob.service->loadMatches([&](auto matches, auto) { bobsMatches = matches; });
    advance(0.1);
    ASSERT_EQ(bobsMatches.size(), 1u);
    EXPECT_EQ(bobsMatches[0].matchID, outcome->match->matchID);
}

TEST_F(ServiceMatchmaker, ANameTypedOnTheKeyboardIsInvitedWithReturn) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto matchmaker = open(ann);
    host->typeText("bob");
    EXPECT_EQ(matchmaker->nameKeyboard()->text(), "Bob");
    host->pressKey(kit::EditingKey::Return);
    advance(1);
    ASSERT_TRUE(outcome->match);
    EXPECT_EQ(outcome->match->participants[1].playerID, bob.playerID());
}

TEST_F(ServiceMatchmaker, AnUnknownNameOrOneselfStaysOnTheScreenToBePutRight) {
    auto ann = signedIn("Ann");
    auto matchmaker = open(ann);
    type(*matchmaker->nameKeyboard(), "NOBODY");
    tapView(matchmaker->inviteButton());
    EXPECT_EQ(matchmaker->errorLabel()->text(), localized("online_error_player_not_found"));
    EXPECT_EQ(presented(), matchmaker);

    // The name is set directly and the invite sent without a tap; the lowercase ann still matches
    // the signed-in player.
    matchmaker->nameKeyboard()->setText("ann");
    matchmaker->invitePlayer();
    advance(1);
    EXPECT_EQ(matchmaker->errorLabel()->text(), localized("online_error_invite_yourself"));
    // A refused invite stays on the screen and reports neither a match nor an error to the
    // delegate.
    EXPECT_FALSE(outcome->match);
    EXPECT_FALSE(outcome->error);
}

TEST_F(ServiceMatchmaker, FindingAutomaticallyPairsTwoPlayersOfOneGroup) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    tapView(open(ann)->findButton());
    ASSERT_TRUE(outcome->match);
    const auto annsMatch = outcome->match->matchID;

    // A fresh outcome keeps Bob's result apart from Ann's; Bob's automatic search joins the match
    // Ann's search created.
    outcome = std::make_shared<MatchmakerOutcome>();
    tapView(open(bob)->findButton());
    ASSERT_TRUE(outcome->match);
    EXPECT_EQ(outcome->match->matchID, annsMatch);
}

TEST_F(ServiceMatchmaker, ClosingCancels) {
    auto ann = signedIn("Ann");
    auto matchmaker = open(ann);
    tapView(matchmaker->backButton());
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_FALSE(presented());
}

TEST_F(ServiceMatchmaker, TheRequestAsksForTheGroupOfThePlayersRating) {
    const std::pair<std::optional<std::int64_t>, std::int64_t> cases[] = {
        {std::nullopt, ELOEngine::defaultRating()}, {1400, 1400}, {700, 700}};
    auto ann = signedIn("Ann");
    for (const auto& [score, rating] : cases) {
        std::optional<kit::LeaderboardScore> given;
        if (score) given = kit::LeaderboardScore{"velmora.elo", ann.playerID(), *score, 1};
        VLMatchmakerViewController matchmaker(ann.service, given);
        EXPECT_EQ(matchmaker.matchRequest().playerGroup, ELOEngine::playerGroupFromRating(rating));
        EXPECT_EQ(matchmaker.matchRequest().minPlayers, 2);
        EXPECT_EQ(matchmaker.matchRequest().maxPlayers, 2);
    }
}

// Ann and Bob finish a rated match: Bob wins.
class ServiceLeaderboard : public test::ServiceScreenTest {
protected:
    void playRatedMatch(test::ServiceProfile& ann, test::ServiceProfile& bob) {
        std::optional<kit::TurnBasedMatch> match;
        // An ASSERT inside the lambda returns only from the lambda, but the failure still marks
        // the test as failed.
        auto keep = [&](std::optional<kit::TurnBasedMatch> m, std::optional<kit::Error> e) {
            ASSERT_FALSE(e) << e->message;
            match = m;
        };
        // Ann's request is for exactly two players and invites Bob by his identifier.
        ann.service->findMatch({2, 2, 0, {bob.playerID()}}, keep);
        advance(0.1);
        // Ann ends her turn, passing it to Bob with one byte of match data; the invite then
        // reaches him.
        ann.service->endTurn(*match, {match->participants[1]}, OnlineCenter::defaultTurnTimeout(), Bytes{1},
                             keep);
        advance(0.1);
        bob.service->acceptInvite(*match, keep);
        advance(0.1);
        match->participants[0].matchOutcome = kit::MatchOutcome::Lost;
        match->participants[1].matchOutcome = kit::MatchOutcome::Won;
        // Bob ends the match in his turn, reporting 1016 for himself and 984 for Ann on the rating
        // board.
        bob.service->endMatchInTurn(
            *match, {}, {{"velmora.elo", bob.playerID(), 1016}, {"velmora.elo", ann.playerID(), 984}}, keep);
        advance(0.1);
    }
    std::shared_ptr<LeaderboardViewController> open(test::ServiceProfile& who) {
        auto leaderboard = std::make_shared<LeaderboardViewController>(who.service, "velmora.elo");
        present(leaderboard);
        return leaderboard;
    }
};

TEST_F(ServiceLeaderboard, ListsRatingsBestFirstWithThePlayersOwnRowMarked) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    signedIn("Cid");
    playRatedMatch(ann, bob);

    auto leaderboard = open(ann);
    // Cid played no rated match, so only two rows appear, Bob's higher rating first.
    ASSERT_EQ(leaderboard->rows().size(), 2u) << "Cid has no rating yet";
    EXPECT_EQ(leaderboard->rows()[0]->name(), "Bob");
    EXPECT_EQ(leaderboard->rows()[0]->rating(), 1016);
    EXPECT_FALSE(leaderboard->rows()[0]->isLocalPlayer());
    EXPECT_EQ(leaderboard->rows()[1]->name(), "Ann");
    EXPECT_EQ(leaderboard->rows()[1]->rating(), 984);
    EXPECT_TRUE(leaderboard->rows()[1]->isLocalPlayer());
    EXPECT_TRUE(leaderboard->messageLabel()->isHidden());
    // The lower-rated row is laid out below the higher one.
    EXPECT_GT(leaderboard->rows()[1]->frame().y(), leaderboard->rows()[0]->frame().y());
}

TEST_F(ServiceLeaderboard, WithoutRatingsItSaysHowToGetOne) {
    auto ann = signedIn("Ann");
    auto leaderboard = open(ann);
    EXPECT_TRUE(leaderboard->rows().empty());
    EXPECT_EQ(leaderboard->messageLabel()->text(), localized("online_no_ratings"));
}

TEST_F(ServiceLeaderboard, ThePhotoEntryShowsTheServiceLogoInItsOwnColoursInEveryTheme) {
    auto ann = signedIn("Ann");
    const auto logo = Icons::bundleImageNamed("game-center-icon");
    ASSERT_TRUE(logo);
    for (const char* theme : {"1-green-orange-light", "3-purple-amber-dark"}) {
        ThemeHandler::sharedInstance()->setTheme(theme);
        auto entry = PlayerPhotoEntry::make({}, ann.service);
        auto icon = std::dynamic_pointer_cast<kit::ImageView>(entry->iconView());
        ASSERT_TRUE(icon && icon->image()) << theme;
        const auto& shown = *icon->image();
        ASSERT_EQ(shown.pixelWidth(), logo->pixelWidth()) << theme;
        // A tint multiplied over the four coloured discs turns them to mud on a dark page.
        const int y = logo->pixelHeight() / 4, x = logo->pixelWidth() / 4;
        // Unchanged pixels show the logo is drawn without the theme's tint.
        EXPECT_EQ(shown.pixel(x, y), logo->pixel(x, y)) << theme;
        EXPECT_EQ(shown.pixel(3 * x, 3 * y), logo->pixel(3 * x, 3 * y)) << theme;
    }
}

TEST_F(ServiceLeaderboard, AFriendRequestIsAcceptedWithATap) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    bob.service->sendFriendRequest({ann.playerID()}, {}, nullptr);
    advance(0.1);

    auto leaderboard = open(ann);
    ASSERT_EQ(leaderboard->requestRows().size(), 1u);
    EXPECT_EQ(leaderboard->requestRows()[0]->senderID(), bob.playerID());
    // Accepting removes the request row, and Bob then loads as Ann's friend.
    tapView(leaderboard->requestRows()[0]->acceptButton());

    EXPECT_TRUE(leaderboard->requestRows().empty());
    std::vector<kit::GamePlayer> players;
    ann.service->loadPlayers({bob.playerID()}, [&](auto loaded, auto) { players = loaded; });
    advance(0.1);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(players[0].isFriend);
}

class ServiceFriendRequest : public test::ServiceScreenTest {};

// The composer may be missing; what is missing is never presented.
TEST_F(ServiceFriendRequest, NoComposerIsPresentedWhenThereIsNone) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto signedOut = profile("Cid");
    // No recipient, an empty recipient, oneself, and a signed-out sender each yield no composer.
    const std::pair<test::ServiceProfile*, std::optional<std::string>> cases[] = {
        {&ann, std::nullopt}, {&ann, std::string()}, {&ann, ann.playerID()}, {&signedOut, bob.playerID()}};
    for (const auto& [who, recipient] : cases) {
        auto composer = who->center->sendFriendRequestWithIdentifier(recipient);
        EXPECT_FALSE(composer);
        // presentFrom returns false for a missing composer, and nothing appears after the delay.
        EXPECT_FALSE(FriendRequestComposeViewController::presentFrom(stack, composer, {}));
        advance(1);
        EXPECT_FALSE(presented());
    }
}

TEST_F(ServiceFriendRequest, SendingReachesTheOtherPlayer) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto composer = ann.center->sendFriendRequestWithIdentifier(bob.playerID());
    ASSERT_TRUE(FriendRequestComposeViewController::presentFrom(stack, composer, {}));
    advance(1);
    auto screen = std::dynamic_pointer_cast<FriendRequestComposeViewController>(presented());
    ASSERT_TRUE(screen);
    EXPECT_NE(screen->messageLabel()->text().find("Bob"), std::string::npos);

    tapView(screen->sendButton());
    EXPECT_TRUE(screen->wasSent());
    std::vector<kit::FriendRequest> requests;
    bob.service->loadFriendRequests([&](auto loaded, auto) { requests = loaded; });
    advance(0.1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].senderID, ann.playerID());

    // Once sent, a second tap on the send button closes the composer.
    tapView(screen->sendButton());
    EXPECT_FALSE(presented());
}

} // namespace
} // namespace velmora
