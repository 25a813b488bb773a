// The game's remote match service against a real velmora-matchd on loopback: two accounts sign in
// and play turns, each hearing the other's by the event loop.
#include "core/rating/ELOEngine.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/graphics/Image.h"
#include "kit/gamekit/remote/tests/ScriptedMatchServer.h"
#include "server/tests/MatchServerTestSupport.h"

#include <set>

namespace velmora::matchd {
namespace {

using kit::testing::runMainUntil;
using Bytes = std::vector<std::uint8_t>;

// Keeps only the most recent match from turn events. Tests reset it before a turn and wait until
// its version matches the mover's.
class TurnListener : public kit::MatchServiceListener {
public:
    void receivedTurnEventForMatch(const std::string&, const kit::TurnBasedMatch& match, bool) override {
        latest = match;
    }
    std::optional<kit::TurnBasedMatch> latest;
};

class RemoteServicePlayTest : public MatchServerTest {
protected:
    void TearDown() override {
        // Drops the services before the base TearDown runs, and afterwards returns the run loop to
        // the virtual clock the tests left for the real one.
        services.clear();
        MatchServerTest::TearDown();
        kit::RunLoop::sharedInstance().useVirtualClock();
    }

    // Each account gets its own profile file under the test folder. The call waits until the
    // service reports it is authenticated, and `services` keeps it alive until TearDown.
    std::shared_ptr<kit::RemoteMatchService> signedIn(const std::string& name) {
        kit::RemoteMatchServiceOptions options;
        options.address = "http://127.0.0.1:" + std::to_string(port_);
        options.profilePath = folder_ / name / "online-account.json";
        options.eventWait = 1;
        auto service = std::make_shared<kit::RemoteMatchService>(options);
        service->signInWithAccount(name, "password1", true, nullptr);
        EXPECT_TRUE(runMainUntil([&] { return service->localPlayer().isAuthenticated; }));
        services.push_back(service);
        return service;
    }

    // Runs a call and waits for its match.
    template <class Call>
    std::pair<std::optional<kit::TurnBasedMatch>, std::optional<kit::Error>> await(Call call) {
        std::optional<std::pair<std::optional<kit::TurnBasedMatch>, std::optional<kit::Error>>> answer;
        call([&](std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error> error) {
            answer.emplace(match, error);
        });
        EXPECT_TRUE(runMainUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::pair{std::nullopt, kit::Error{"test", -1, "no answer"}});
    }

    std::vector<std::shared_ptr<kit::RemoteMatchService>> services;
};

TEST_P(RemoteServicePlayTest, TwoAccountsPlayTurnsThroughTheServer) {
    // The server is a real process on loopback, so the run loop has to wait on real time.
    kit::RunLoop::sharedInstance().useRealClock();
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    auto bobListener = std::make_shared<TurnListener>();
    auto annListener = std::make_shared<TurnListener>();
    bob->registerListener(bobListener);
    ann->registerListener(annListener);
    const auto bobID = bob->localPlayer().player.playerID;
    const auto annID = ann->localPlayer().player.playerID;

    auto [found, findError] = await([&](auto done) { ann->findMatch({2, 2, 0, {bobID}}, done); });
    ASSERT_TRUE(found) << findError->message;
    auto [accepted, acceptError] = await([&](auto done) { bob->acceptInvite(*found, done); });
    ASSERT_TRUE(accepted) << acceptError->message;

    auto match = *accepted;
    auto current = ann;
    // Odd turns are ann's and even turns bob's. For example, on turn 3 ann moves, the turn passes
    // to bob, and bob's listener waits.
    for (int turn = 1; turn <= 4; ++turn) {
        const bool annPlays = turn % 2 == 1;
        auto& mover = annPlays ? ann : bob;
        auto& waiter = annPlays ? bobListener : annListener;
        const auto nextID = annPlays ? bobID : annID;
        // Clearing the listener keeps an event from an earlier turn from satisfying this turn's
        // wait.
        waiter->latest.reset();
        auto [turned, error] = await([&](auto done) {
            mover->endTurn(match, {{nextID, {}, {}, {}}}, 600, quietTurns(annID, turn), done);
        });
        ASSERT_TRUE(turned) << "turn " << turn << ": " << error->message;
        ASSERT_TRUE(runMainUntil([&] {
            // Only an event that carries the version the server just returned to the mover counts.
            return waiter->latest && waiter->latest->version == turned->version;
        })) << "turn "
            << turn << " reached the other player";
        EXPECT_EQ(waiter->latest->matchData, quietTurns(annID, turn));

        // The mover's old copy is stale now: the server refuses it.
        auto [again, stale] = await([&](auto done) { mover->saveCurrentTurn(match, {0}, done); });
        EXPECT_FALSE(again);
        // Either refusal is accepted, since the mover's copy is both of an old version and no
        // longer on their turn.
        EXPECT_TRUE(stale && (kit::isMatchServiceError(*stale, kit::MatchServiceErrorCode::StaleVersion) ||
                              kit::isMatchServiceError(*stale, kit::MatchServiceErrorCode::NotYourTurn)))
            << (stale ? stale->message : "accepted");
        // The next mover carries on from the waiter's copy, which holds the new version.
        match = *waiter->latest;
    }
    std::optional<Bytes> data;
    // After four turns the stored data is the data of the fourth turn.
    ann->loadMatchData(match, [&](Bytes bytes, auto) { data = bytes; });
    ASSERT_TRUE(runMainUntil([&] { return data.has_value(); }));
    EXPECT_EQ(*data, quietTurns(annID, 4));
}

TEST_P(RemoteServicePlayTest, APictureFileFarOverTheBodyLimitReachesTheOtherPlayerSquared) {
    kit::RunLoop::sharedInstance().useRealClock();
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto annID = ann->localPlayer().player.playerID;
    // Bob loads ann's photo at the given size and waits. With no answer the result is empty bytes
    // and a "no answer" error.
    auto loaded = [&](kit::PhotoSize size) {
        std::optional<std::pair<Bytes, std::optional<kit::Error>>> answer;
        bob->loadPhoto(annID, size, [&](Bytes bytes, std::optional<kit::Error> error) { answer.emplace(bytes, error); });
        EXPECT_TRUE(runMainUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::pair{Bytes{}, kit::Error{"test", -1, "no answer"}});
    };
    auto versionBobSees = [&] {
        std::optional<std::string> version;
        // "?" marks an empty player list, which differs from every real version, the empty one
        // included.
        bob->loadPlayers({annID}, [&](auto players, auto) { version = players.empty() ? "?" : players[0].photoVersion; });
        EXPECT_TRUE(runMainUntil([&] { return version.has_value(); }));
        return version.value_or("?");
    };
    auto errorOf = [&](auto call) {
        std::optional<std::optional<kit::Error>> answer;
        call([&](std::optional<kit::Error> error) { answer = error; });
        EXPECT_TRUE(runMainUntil([&] { return answer.has_value(); }));
        return answer.value_or(kit::Error{"test", -1, "no answer"});
    };

    auto none = loaded(kit::PhotoSize::Small);
    EXPECT_FALSE(none.second) << "no photo is no error";
    EXPECT_TRUE(none.first.empty());

    // A camera's picture stands in: a valid picture whose file runs on far past the body limit.
    auto large = kit::Image::createPixels(300, 200)->pngData();
    // Appends four body limits of filler after the PNG data, so the file is far larger than any
    // body the server takes.
    large.resize(large.size() + 4 * kMaximumBodyBytes, 0x55);
    ASSERT_GT(large.size(), kMaximumBodyBytes);
    auto error = errorOf([&](auto done) { ann->setPhoto(large, done); });
    ASSERT_FALSE(error) << error->message;
    const auto version = ann->localPlayer().player.photoVersion;
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(versionBobSees(), version);
    auto small = loaded(kit::PhotoSize::Small);
    ASSERT_FALSE(small.second);
    auto image = kit::Image::fromPNGData(small.first);
    ASSERT_TRUE(image);
    // The 300 × 200 picture reaches bob as a 96-pixel-wide PNG.
    EXPECT_EQ(image->pixelWidth(), 96);

    const std::string text = "not a picture";
    auto refused = errorOf([&](auto done) { ann->setPhoto(Bytes(text.begin(), text.end()), done); });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(kit::isMatchServiceError(*refused, kit::MatchServiceErrorCode::InvalidPhoto)) << refused->message;
    // The refused upload leaves the earlier version in place.
    EXPECT_EQ(versionBobSees(), version);

    EXPECT_FALSE(errorOf([&](auto done) { ann->removePhoto(done); }));
    EXPECT_EQ(ann->localPlayer().player.photoVersion, "");
    EXPECT_EQ(versionBobSees(), "");
    // With the photo removed, a normal-size load returns no bytes.
    EXPECT_TRUE(loaded(kit::PhotoSize::Normal).first.empty());
}

// The server answers the list two matches at a time: the game reads every page before it answers.
TEST_P(RemoteServicePlayTest, TheGameLoadsEveryPageOfItsMatches) {
    kit::RunLoop::sharedInstance().useRealClock();
    matchListPage_ = {2, 512 * 1024};
    // Restarts the server so that it lists matches two to a page.
    restartServer();
    auto ann = signedIn("ann");
    const auto annID = ann->localPlayer().player.playerID;
    std::set<std::string> invitations;
    // Five inviters give ann five matches, which the server lists in pages of 2, 2 and 1.
    for (const char* name : {"bob", "carol", "dave", "erin", "frank"}) {
        const auto inviter = createAccount(name);
        kit::MatchRequest wanted;
        wanted.playersToInvite = {annID};
        // Each invitation is made through the HTTP route directly, and its match ID is kept for
        // the comparison.
        invitations.insert(
            matchOf(post("/v1/matches/find", inviter.token, kit::Dictionary{{"request", kit::MatchJson::toJson(wanted)}}))
                .matchID);
    }
    std::optional<std::vector<kit::TurnBasedMatch>> loaded;
    ann->loadMatches([&](std::vector<kit::TurnBasedMatch> matches, std::optional<kit::Error> error) {
        EXPECT_FALSE(error) << error->message;
        loaded = std::move(matches);
    });
    ASSERT_TRUE(runMainUntil([&] { return loaded.has_value(); }));
    std::set<std::string> listed;
    for (const auto& match : *loaded)
        listed.insert(match.matchID);
    EXPECT_EQ(loaded->size(), invitations.size());
    // Comparing the size as well as the set catches a match listed twice across pages.
    EXPECT_EQ(listed, invitations);
}

// What the game must send to forfeit a match whose data it cannot read: on its turn, a quit in turn
// or an end conceding the match, each with the match data exactly as read; off its turn, a quit out of
// turn. Then the match can be removed.
TEST_P(RemoteServicePlayTest, AMatchWhoseDataCannotBeReadIsForfeitedWithItsDataAsReadThenRemoved) {
    kit::RunLoop::sharedInstance().useRealClock();
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    const auto annID = ann->localPlayer().player.playerID;
    const auto bobID = bob->localPlayer().player.playerID;
    // Both players start at the default rating, so both scores are computed from equal ratings.
    const std::int64_t start = ELOEngine::defaultRating();
    const auto rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
    enum class Forfeit { QuitInTurn, Concede };
    // Each way of forfeiting plays out in a match of its own.
    for (const auto forfeit : {Forfeit::QuitInTurn, Forfeit::Concede}) {
        SCOPED_TRACE(forfeit == Forfeit::QuitInTurn ? "quit in turn" : "concede");
        auto [found, findError] = await([&](auto done) { ann->findMatch({2, 2, 0, {bobID}}, done); });
        ASSERT_TRUE(found) << findError->message;
        auto [accepted, acceptError] = await([&](auto done) { bob->acceptInvite(*found, done); });
        ASSERT_TRUE(accepted) << acceptError->message;
        auto [turned, turnError] = await(
            [&](auto done) { ann->endTurn(*accepted, {{bobID, {}, {}, {}}}, 600, quietTurns(annID, 1), done); });
        ASSERT_TRUE(turned) << turnError->message;
        // Damages the stored match data and returns the damaged bytes, which bob must read back
        // exactly.
        const auto damaged = cutStoredDataShort(turned->matchID);

        auto [read, readError] = await([&](auto done) { bob->loadMatch(turned->matchID, done); });
        ASSERT_TRUE(read) << readError->message;
        ASSERT_EQ(read->matchData, damaged);
        std::optional<kit::TurnBasedMatch> left;
        std::optional<kit::Error> leaveError;
        if (forfeit == Forfeit::QuitInTurn) {
            // A structured binding cannot be captured by a C++17 lambda, so `read` is bound
            // through an init-capture.
            std::tie(left, leaveError) = await([&, &read = read](auto done) {
                bob->participantQuitInTurn(*read, kit::MatchOutcome::Quit, {{annID, {}, {}, {}}}, 600,
                                           read->matchData, done);
            });
        } else {
            // The conceding copy marks ann Won and bob Lost and keeps the data exactly as it was
            // read.
            auto conceding = *read;
            for (auto& participant : conceding.participants)
                participant.matchOutcome =
                    participant.playerID == annID ? kit::MatchOutcome::Won : kit::MatchOutcome::Lost;
            const std::vector<kit::LeaderboardScore> scores{{"velmora.elo", annID, rating(start, start, true), 0},
                                                            {"velmora.elo", bobID, rating(start, start, false), 0}};
            std::tie(left, leaveError) = await(
                [&](auto done) { bob->endMatchInTurn(conceding, conceding.matchData, scores, done); });
        }
        ASSERT_TRUE(left) << leaveError->message;
        std::optional<std::optional<kit::Error>> removed;
        // Removal is tried only after bob has left the match.
        bob->remove(*left, [&](std::optional<kit::Error> error) { removed = error; });
        ASSERT_TRUE(runMainUntil([&] { return removed.has_value(); }));
        EXPECT_FALSE(*removed) << (*removed)->message;
        // Ann, still in play after a quit, ends with her win on the same data; after a concession
        // the match is over for her too.
        auto [annRead, annReadError] = await([&](auto done) { ann->loadMatch(turned->matchID, done); });
        ASSERT_TRUE(annRead) << annReadError->message;
        // After a quit the match is still open for ann, so she ends it herself, marked Won and
        // with no scores.
        if (forfeit == Forfeit::QuitInTurn) {
            auto ending = *annRead;
            for (auto& participant : ending.participants)
                if (participant.playerID == annID) participant.matchOutcome = kit::MatchOutcome::Won;
            auto [ended, endError] =
                await([&](auto done) { ann->endMatchInTurn(ending, ending.matchData, {}, done); });
            ASSERT_TRUE(ended) << endError->message;
            annRead = ended;
        }
        // Both ways end with the match Ended for ann.
        EXPECT_EQ(annRead->status, kit::MatchStatus::Ended);
    }
}

// This suite runs against SQLite only.
INSTANTIATE_TEST_SUITE_P(Stores, RemoteServicePlayTest, ::testing::Values(StoreKind::Sqlite), storeKindName);

} // namespace
} // namespace velmora::matchd
