// The online centre against the real embedded service: two profiles on one database file in a
// temporary folder, on the virtual clock.
#include "core/rating/ELOEngine.h"
#include "core/services/Localization.h"
#include "core/store/GameStore.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "online/center/EmbeddedMatchService.h"
#include "kit/gamekit/MatchServiceError.h"
#include "online/center/MatchServiceFactory.h"
#include "kit/views/ViewController.h"
#include "ui/popups/ErrorText.h"
#include "online/tests/MatchCatalog.h"
#include "online/center/OnlineCenter.h"

#include <gtest/gtest.h>
#include <list>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One player's stack: its embedded service, the catalog reading through that service, and the
// online centre joining both.
struct Profile {
    std::shared_ptr<EmbeddedMatchService> service;
    std::shared_ptr<MatchCatalog> catalog;
    std::shared_ptr<OnlineCenter> center;
    std::vector<std::string> shown;
};

// Each test gets its own folder named after the test and its own virtual clock. Every profile made
// in a test shares one database file, so the profiles see each other's matches.
class OnlineCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock makes advance() and settle() run dispatched work at chosen times
        // rather than in real time.
        kit::RunLoop::sharedInstance().useVirtualClock();
        folder = kit::Paths::temp() / "online-center-tests" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing the folder first means every test starts with an empty database and no
        // remembered player names.
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { kit::RunLoop::sharedInstance().useVirtualClock(); }

    // Each profile keeps its own profile file, which is what remembers its signed-in player, while
    // databasePath is the same for all. The rules read the fixture's now(), so raising skipped
    // also moves the service's sense of time. The rating function is the game's ELO arithmetic,
    // which is what the service checks submitted scores against.
    EmbeddedMatchServiceOptions options(const std::string& profile) {
        EmbeddedMatchServiceOptions options;
        options.databasePath = folder / "shared.sqlite";
        options.profilePath = folder / profile / "online-player.json";
        options.rules.now = [this] { return now(); };
        options.rules.rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
        return options;
    }

    // The Service parameter lets a test swap in a subclass of the embedded service. The show-game
    // handler appends to a fresh entry of profiles_. That member is a std::list, so pointers to
    // earlier entries stay valid as more profiles are made.
    template <class Service = EmbeddedMatchService> Profile profile(const std::string& name) {
        Profile p;
        p.service = std::make_shared<Service>(options(name));
        p.catalog = std::make_shared<MatchCatalog>(p.service);
        p.center = std::make_shared<OnlineCenter>(p.service, p.catalog, "velmora.elo");
        p.center->setClock([this] { return now(); });
        p.center->setSignInScreenFactory(
            [](OnlineCenter&) { return std::make_shared<kit::ViewController>(); });
        p.center->setShowGameHandler(
            [shown = &profiles_.emplace_back()](const std::string& id) { shown->push_back(id); });
        return p;
    }

    // setup() and one settle bring the centre to the sign-in screen; then the name is given and
    // one more settle delivers the answer. done turns true only when the sign-in callback ran
    // without an error.
    Profile signedIn(const std::string& name) {
        auto p = profile(name);
        p.center->setup();
        settle();
        bool done = false;
        p.service->signInWithPlayerName(name, [&](std::optional<kit::Error> error) { done = !error; });
        settle();
        EXPECT_TRUE(done);
        EXPECT_EQ(p.center->onlineStatus(), OnlineStatusAuthenticated);
        return p;
    }

    // Wall time plus skipped. A test jumps past a time-out by raising skipped, without running the
    // loop through that span.
    double now() const { return kit::Clock::wallTime() + skipped; }
    // Each call runs whatever was dispatched to the main loop within the next 0.1 virtual seconds.
    void settle() { kit::RunLoop::sharedInstance().advance(0.1); }

    // Runs one asynchronous service call and fails the test if it answers with an error. After one
    // settle it returns the delivered match, or nullopt if the callback has not run by then.
    template <class Call> std::optional<kit::TurnBasedMatch> match(Call call) {
        std::optional<kit::TurnBasedMatch> result;
        call([&](std::optional<kit::TurnBasedMatch> m, std::optional<kit::Error> e) {
            EXPECT_FALSE(e) << e->message;
            result = m;
        });
        settle();
        return result;
    }

    // Ann invites Bob and plays her first turn.
    kit::TurnBasedMatch invitation(Profile& ann, const std::string& bobID) {
        // Creates a two-player match that invites bobID. endTurn then passes the turn to
        // participants[1], which is Bob, with the match data {1}.
        auto created = match([&](auto cb) { ann.service->findMatch({2, 2, 0, {bobID}}, cb); });
        return *match([&](auto cb) {
            ann.service->endTurn(*created, {created->participants[1]}, OnlineCenter::defaultTurnTimeout(),
                                 Bytes{1}, cb);
        });
    }

    // Per-test folder under the temporary path; it holds shared.sqlite and one subfolder per
    // profile.
    std::filesystem::path folder;
    // Seconds added to wall time by now(); see now().
    double skipped = 0;
    // One list of shown game IDs per profile made, filled by the handler that profile() installs.
    std::list<std::vector<std::string>> profiles_;
};

TEST_F(OnlineCenterTest, SignInGoesThroughOurScreenToAuthenticated) {
    auto ann = profile("ann");
    // Before setup() the centre reports no status at all. setup() switches it to SettingUp at
    // once, and the move to pending only happens after the loop runs.
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusNone);
    ann.center->setup();
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusSettingUp);
    settle();
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusAuthenticationPending);
    ASSERT_TRUE(ann.center->authenticationViewController());

    // A null completion is accepted; the status change alone shows the sign-in worked.
    ann.service->signInWithPlayerName("Ann", nullptr);
    settle();
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusAuthenticated);
    EXPECT_FALSE(ann.center->authenticationViewController());
    EXPECT_EQ(ann.center->localPlayer().player.alias, "Ann");

    // The name is chosen once: the next launch of the profile signs in without asking.
    auto again = profile("ann");
    again.center->setup();
    settle();
    EXPECT_EQ(again.center->onlineStatus(), OnlineStatusAuthenticated);
    EXPECT_EQ(again.center->localPlayer().player.playerID, ann.center->localPlayer().player.playerID);
}

// Signing out empties the list of that player's games and asks for a name again, also at the next
// start; the profile's own names lead back to their players, another profile's name is refused.
TEST_F(OnlineCenterTest, SigningOutLeavesTheGamesUntilThatPlayersNameIsGivenAgain) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const std::string bobID = bob.center->localPlayer().player.playerID;
    const auto match = invitation(ann, bobID);
    // Bob's catalog must hold the game first. Otherwise the empty catalog after signing out would
    // prove nothing.
    bob.center->loadExistingGames(nullptr);
    settle();
    ASSERT_TRUE(bob.catalog->hasGameForMatchID(match.matchID));

    // Returns the sign-in error, or nullopt on success.
    auto signIn = [&](Profile& p, const std::string& name) {
        std::optional<kit::Error> refused;
        p.service->signInWithPlayerName(name, [&](std::optional<kit::Error> error) { refused = error; });
        settle();
        return refused;
    };
    // Checks that signing out answers without error, drops authentication, returns to the name
    // screen and clears the catalog.
    auto signOut = [&](Profile& p) {
        bool answered = false;
        p.center->signOut(nullptr, [&](std::optional<kit::Error> error) { answered = !error; });
        settle();
        EXPECT_TRUE(answered);
        EXPECT_FALSE(p.center->isAuthenticated());
        EXPECT_EQ(p.center->onlineStatus(), OnlineStatusAuthenticationPending);
        EXPECT_TRUE(p.catalog->matches().empty());
    };
    signOut(bob);
    // A new centre on Bob's profile file asks for a name again, because signing out also cleared
    // the remembered player.
    auto restarted = profile("bob");
    restarted.center->setup();
    settle();
    EXPECT_EQ(restarted.center->onlineStatus(), OnlineStatusAuthenticationPending);

    // Switching: a new name is a new player; the old name is the old player again, with the game.
    EXPECT_FALSE(signIn(bob, "Dan"));
    EXPECT_NE(bob.center->localPlayer().player.playerID, bobID);
    EXPECT_TRUE(bob.catalog->matches().empty());
    signOut(bob);
    // "BOB" differs from "bob" only in case, yet it gives back Bob's playerID and his game; names
    // are expected to match regardless of case.
    EXPECT_FALSE(signIn(bob, "BOB"));
    EXPECT_EQ(bob.center->localPlayer().player.playerID, bobID);
    EXPECT_TRUE(bob.catalog->hasGameForMatchID(match.matchID));

    signOut(ann);
    // "Bob" now belongs to the player of another profile, so Ann's profile is refused with
    // NameTaken and stays signed out.
    const auto taken = signIn(ann, "Bob");
    ASSERT_TRUE(taken);
    EXPECT_TRUE(kit::isMatchServiceError(*taken, kit::MatchServiceErrorCode::NameTaken));
    EXPECT_FALSE(ann.center->isAuthenticated());
}

TEST_F(OnlineCenterTest, CancellingBeforeTheScreenWasShownGivesCancelled) {
    auto ann = profile("ann");
    ann.center->setup();
    settle();
    // The sign-in is cancelled while the centre is still waiting for a name, after one settle and
    // before any screen was presented.
    ann.service->cancelSignIn();
    settle();
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusCancelled);
}

// Fails its first sign-in as a broken database would.
class FailingOnceService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    // The first call answers with a Storage error, and later calls go to the real service. The
    // error is posted through dispatchMain, so it arrives asynchronously, as a real answer would.
    void authenticate(AuthenticateHandler handler) override {
        if (failures_++ > 0) return EmbeddedMatchService::authenticate(std::move(handler));
        kit::dispatchMain([handler] {
            handler(std::nullopt, kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "disk full"));
        });
    }

private:
    // Counts calls, despite its name: after the first call every later one is passed through.
    int failures_ = 0;
};

// A failed sign-in leaves SettingUp for SignInFailed and keeps the error for display. A retry
// through authenticateLocalPlayerFromController returns to pending, and a successful name clears
// the stored error.
TEST_F(OnlineCenterTest, AFailedSignInLeavesSettingUpAndALaterOneWorks) {
    auto ann = profile<FailingOnceService>("ann");
    ann.center->setup();
    settle();
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusSignInFailed);
    ASSERT_TRUE(ann.center->signInError());
    EXPECT_EQ(ann.center->signInError()->message, "disk full");

    ann.center->authenticateLocalPlayerFromController(std::make_shared<kit::ViewController>());
    settle();
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusAuthenticationPending);
    ann.service->signInWithPlayerName("Ann", nullptr);
    settle();
    EXPECT_EQ(ann.center->onlineStatus(), OnlineStatusAuthenticated);
    EXPECT_FALSE(ann.center->signInError());
}

TEST_F(OnlineCenterTest, APlainHttpAddressOfAnotherMachineIsRefusedAtSignIn) {
    // Plain http to a host other than this computer, without the allowing flag, so the factory
    // gives a refusing service.
    auto service = MatchServiceFactory::make("http://matches.example:8080", {});
    auto center =
        std::make_shared<OnlineCenter>(service, std::make_shared<MatchCatalog>(service), "velmora.elo");
    center->setup();
    settle();
    EXPECT_EQ(center->onlineStatus(), OnlineStatusSignInFailed);
    // The popup says why and how to allow it, not that the service cannot be reached; nor is it
    // tried again as an outage would be.
    ASSERT_TRUE(center->signInError());
    EXPECT_EQ(ErrorText::keyForError(*center->signInError()), "online_error_setting_plain_http");
    EXPECT_NE(Localization::sharedInstance().localizedString("online_error_setting_plain_http").find(
                  MatchServiceFactory::kAllowPlainHttpVariable),
              std::string::npos);
    // Ten more seconds pass with no retry: the status is unchanged, unlike a temporary outage.
    kit::RunLoop::sharedInstance().advance(10);
    EXPECT_EQ(center->onlineStatus(), OnlineStatusSignInFailed);
}

// Holds the catalog's answers until released, to see when loading ends.
class SlowCatalog : public MatchCatalog {
public:
    using MatchCatalog::MatchCatalog;
    // Each call is parked as a closure that later calls the base class with the same match and
    // completion. The closure captures this, so the catalog must outlive its held calls.
    void addGameFromMatch(const kit::TurnBasedMatch& match, Completion completion) override {
        held.push_back([this, match, completion] { MatchCatalog::addGameFromMatch(match, completion); });
    }
    std::vector<std::function<void()>> held;
};

// Two invitations mean two matches to add, so two held calls. Loading stays on after the first is
// released and ends only after the second. answers counts callbacks that brought a match without
// an error, which should be 2.
TEST_F(OnlineCenterTest, LoadingEndsWhenEveryMatchHasAnswered) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto bobID = bob.center->localPlayer().player.playerID;
    invitation(ann, bobID);
    invitation(ann, bobID);

    auto slow = std::make_shared<SlowCatalog>(ann.service);
    auto center = std::make_shared<OnlineCenter>(ann.service, slow, "velmora.elo");
    int answers = 0;
    center->loadExistingGames([&](auto match, auto error) { answers += match && !error; });
    settle();
    ASSERT_EQ(slow->held.size(), 2u);
    EXPECT_TRUE(center->isLoadingGames());
    slow->held[0]();
    settle();
    EXPECT_TRUE(center->isLoadingGames());
    slow->held[1]();
    settle();
    EXPECT_FALSE(center->isLoadingGames());
    EXPECT_EQ(answers, 2);
}

// The catalog is released before the loop runs its read. The caller's callback is still answered
// with the match that was read.
TEST_F(OnlineCenterTest, ACatalogGoneBeforeItsReadIsAnsweredOnlyAnswersTheCaller) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto live = invitation(ann, bob.center->localPlayer().player.playerID);
    auto catalog = std::make_shared<MatchCatalog>(ann.service);
    std::optional<kit::TurnBasedMatch> read;
    catalog->updateGameForMatchID(live.matchID, [&](auto match, auto) { read = match; });
    catalog.reset();
    settle();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->matchID, live.matchID);
}

// "vanished" exists only in Ann's catalog, never on the service, so loading the service's matches
// removes it. The removal posts at least one GameStore value change.
TEST_F(OnlineCenterTest, AVanishedMatchLeavesTheStoreWithAChangeAndAFailedLoadKeepsThem) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto live = invitation(ann, bob.center->localPlayer().player.playerID);
    kit::TurnBasedMatch vanished;
    vanished.matchID = "vanished";
    ann.catalog->addGameFromMatch(vanished, nullptr);
    settle();
    int changes = 0;
    // The returned observation is held in a variable for the rest of the test; the counter relies
    // on it staying registered.
    auto observation = kit::NotificationCenter::sharedInstance().addObserver(
        GameStore::kValueChanged, nullptr, [&](const kit::Notification&) { ++changes; });
    ann.center->loadExistingGames(nullptr);
    settle();
    EXPECT_FALSE(ann.catalog->hasGameForMatchID("vanished"));
    EXPECT_TRUE(ann.catalog->hasGameForMatchID(live.matchID));
    EXPECT_GE(changes, 1);

    // A load that fails (here: a profile that is not signed in) keeps the known games.
    auto signedOut = profile("cid");
    auto center = std::make_shared<OnlineCenter>(signedOut.service, ann.catalog, "velmora.elo");
    std::optional<kit::Error> failure;
    center->loadExistingGames([&](auto, auto error) { failure = error; });
    settle();
    EXPECT_TRUE(failure);
    EXPECT_FALSE(center->isLoadingGames());
    EXPECT_TRUE(ann.catalog->hasGameForMatchID(live.matchID));
}

TEST_F(OnlineCenterTest, InvitationsUnansweredTooLongAreDropped) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto invited = invitation(ann, bob.center->localPlayer().player.playerID);
    // Ten seconds short of the invite time-out, a load keeps the unanswered invitation.
    skipped = OnlineCenter::inviteTimeout() - 10;
    ann.center->loadExistingGames(nullptr);
    settle();
    EXPECT_TRUE(ann.catalog->hasGameForMatchID(invited.matchID));

    // Ann's unanswered invitation is quit, then removed (the service removes no unfinished match);
    // Bob's own stale invitation is declined and removed.
    skipped = OnlineCenter::inviteTimeout() + 1;
    ann.center->loadExistingGames(nullptr);
    settle();
    EXPECT_FALSE(ann.catalog->hasGameForMatchID(invited.matchID));
    bob.center->loadExistingGames(nullptr);
    settle();
    EXPECT_FALSE(bob.catalog->hasGameForMatchID(invited.matchID));
    for (auto* p : {&ann, &bob}) {
        // Starts with one element, so an empty result proves the callback ran and the service
        // holds no match for this player.
        std::vector<kit::TurnBasedMatch> left{{}};
        p->service->loadMatches([&](auto matches, auto) { left = matches; });
        settle();
        EXPECT_TRUE(left.empty());
    }
}

TEST_F(OnlineCenterTest, TheOtherProfileSeesInvitationsAndTurnsWithinTwoSeconds) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto invited = invitation(ann, bob.center->localPlayer().player.playerID);
    // No load is called: two seconds on the loop are enough for Bob's catalog to pick up the new
    // match.
    kit::RunLoop::sharedInstance().advance(2.0);
    ASSERT_TRUE(bob.catalog->hasGameForMatchID(invited.matchID)); // unknown match: everything reloaded
    EXPECT_EQ(bob.catalog->matches().at(invited.matchID).version, invited.version);

    auto accepted = match([&](auto cb) { bob.service->acceptInvite(invited, cb); });
    auto played = match([&](auto cb) {
        bob.service->endTurn(*accepted, {accepted->participants[0]}, OnlineCenter::defaultTurnTimeout(),
                             Bytes{2}, cb);
    });
    // Ann loads first so the match is already known to her; the next two seconds must then bring
    // Bob's newer version and data {2}.
    ann.center->loadExistingGames(nullptr);
    settle();
    kit::RunLoop::sharedInstance().advance(2.0);
    EXPECT_EQ(ann.catalog->matches().at(invited.matchID).version, played->version); // known match: updated
    EXPECT_EQ(ann.catalog->matches().at(invited.matchID).matchData, Bytes{2});
}

TEST_F(OnlineCenterTest, ATurnEventThatBroughtTheProgramForwardOpensOnlyItsGame) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto first = invitation(ann, bob.center->localPlayer().player.playerID);
    const auto second = invitation(ann, bob.center->localPlayer().player.playerID);
    std::vector<std::string> shown;
    bob.center->setShowGameHandler([&](const std::string& id) { shown.push_back(id); });
    // The true flag marks an event that brought the program forward, so only second is shown. The
    // event still fills the catalog, which now holds first as well.
    bob.center->receivedTurnEventForMatch("", second, true);
    settle();
    EXPECT_TRUE(bob.catalog->hasGameForMatchID(first.matchID));
    EXPECT_EQ(shown, std::vector<std::string>{second.matchID});
    // With false, the event shows nothing, so the shown list keeps its one entry.
    bob.center->receivedTurnEventForMatch("", first, false);
    settle();
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(OnlineCenterTest, ScoresComeFromTheFriendsAllTimeBoardOfThosePlayers) {
    auto ann = signedIn("ann");
    // The query is only built here, not sent, so the IDs "a" and "b" need not exist.
    const auto query = ann.center->eloLeaderboardForPlayerIDs({"a", "b"});
    EXPECT_EQ(query.leaderboardID, "velmora.elo");
    EXPECT_EQ(query.playerIDs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(query.playerScope, kit::LeaderboardPlayerScope::FriendsOnly);
    EXPECT_EQ(query.timeScope, kit::LeaderboardTimeScope::AllTime);
}

// The service takes only the scores the game's own rating arithmetic gives.
TEST_F(OnlineCenterTest, TheServiceAcceptsOnlyEloScoresThatFollowFromTheOutcome) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto annID = ann.center->localPlayer().player.playerID;
    const auto bobID = bob.center->localPlayer().player.playerID;
    auto invited = invitation(ann, bobID);
    auto accepted = *match([&](auto cb) { bob.service->acceptInvite(invited, cb); });
    accepted.participants[0].matchOutcome = kit::MatchOutcome::Lost;
    accepted.participants[1].matchOutcome = kit::MatchOutcome::Won;
    std::optional<kit::Error> refused;
    // Bob won and Ann lost, both starting from 1000. 1016 and 984 follow from the rating
    // arithmetic for that result; 1100 does not, so the service refuses the scores with
    // InvalidScores.
    bob.service->endMatchInTurn(accepted, {}, {{"velmora.elo", bobID, 1100}, {"velmora.elo", annID, 984}},
                                [&](auto, auto error) { refused = error; });
    settle();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(kit::isMatchServiceError(*refused, kit::MatchServiceErrorCode::InvalidScores));
    auto ended = match([&](auto cb) {
        bob.service->endMatchInTurn(accepted, {}, {{"velmora.elo", bobID, 1016}, {"velmora.elo", annID, 984}},
                                    cb);
    });
    ASSERT_TRUE(ended);
    std::vector<kit::LeaderboardScore> scores;
    // The scores come back highest first, so Bob's 1016 leads and Ann's 984 follows.
    ann.center->scoresForPlayerIDs({annID, bobID}, [&](auto loaded, auto) { scores = loaded; });
    settle();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].playerID, bobID);
    EXPECT_EQ(scores[0].value, 1016);
    EXPECT_EQ(scores[1].value, 984);
}

} // namespace
} // namespace velmora
