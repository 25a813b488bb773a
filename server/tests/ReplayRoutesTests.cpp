// Replays on velmora-matchd: the players of a match upload its replay with their token, nobody else
// changes it, anyone reads it by its identifier, and the replay page is served beside them; the
// game's store for the server speaks the same routes.
#include "kit/cloud/CloudError.h"
#include "kit/foundation/FileIO.h"
#include "kit/gamekit/remote/MatchServerObjectStore.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/gamekit/remote/tests/ScriptedMatchServer.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::matchd {
namespace {

using kit::testing::runMainUntil;

constexpr const char* kIdentifier = "20240102030412345";
const std::string kDocument = R"({"gameboard_states":[],"timestamp":"202401020304"})";

class ReplayRoutesTest : public MatchServerTest {
protected:
    int put(const std::string& identifier, const std::string& token, const std::string& body,
            bool createOnly = false) {
        httplib::Client client("127.0.0.1", port_);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        if (createOnly) headers.emplace("If-None-Match", "*");
        auto result = client.Put("/v1/replays/" + identifier, headers, body, "application/json");
        return result ? result->status : 0;
    }
    // `creator` starts a match with `opponent` and ends its first turn naming the replay in the match
    // data, as the game writes it.
    void startMatchNamingTheReplay(const Player& creator, const Player& opponent,
                                   const std::string& identifier = kIdentifier) {
        const auto match = startedMatch(creator, opponent);
        ScriptedGame game(creator.id);
        game.playQuietTurn(0, 1);
        game.setReplayIdentifier(identifier);
        ASSERT_EQ(post("/v1/matches/" + match.matchID + "/end-turn", creator.token,
                       endTurnBody(match, opponent.id, game.data()))
                      .status,
                  200);
    }
    std::pair<int, std::string> get(const std::string& path) {
        httplib::Client client("127.0.0.1", port_);
        auto result = client.Get(path);
        return result ? std::pair{result->status, result->body} : std::pair{0, std::string()};
    }
};

TEST_P(ReplayRoutesTest, PlayersOfTheMatchWriteAndAnyoneReads) {
    const auto ann = createAccount("ann");
    const auto bob = createAccount("bob");
    const auto eve = createAccount("eve");
    const auto carl = createAccount("carl");
    const auto dan = createAccount("dan");
    // Ann's game with Bob names its replay in its match data.
    startMatchNamingTheReplay(ann, bob);
    // Eve plays a match of her own with Carl; Dan invited Ann, who declined.
    startedMatch(eve, carl);
    kit::MatchRequest inviteAnn;
    inviteAnn.playersToInvite = {ann.id};
    const auto invitation = matchOf(
        post("/v1/matches/find", dan.token, kit::Dictionary{{"request", kit::MatchJson::toJson(inviteAnn)}}));
    ASSERT_EQ(post("/v1/matches/" + invitation.matchID + "/decline", ann.token,
                   kit::Dictionary{{"match", kit::MatchJson::toJson(invitation)}})
                  .status,
              200);

    EXPECT_EQ(put(kIdentifier, {}, kDocument), 401) << "no token";
    EXPECT_EQ(put(kIdentifier, ann.token, kDocument, true), 204);
    EXPECT_EQ(put(kIdentifier, ann.token, kDocument, true), 412) << "create-only over a stored one";
    const std::string later = R"({"gameboard_states":[{}],"timestamp":"202401020304"})";
    EXPECT_EQ(put(kIdentifier, bob.token, later), 204) << "the opponent goes on with the same replay";
    EXPECT_EQ(put(kIdentifier, eve.token, kDocument), 403) << "a player of another match";
    EXPECT_EQ(put(kIdentifier, dan.token, kDocument), 403) << "a player who shares another match with Ann";
    // Ann's other replay, of no match: hers alone.
    const std::string other = "20240102030400001";
    EXPECT_EQ(put(other, ann.token, kDocument), 204);
    EXPECT_EQ(put(other, bob.token, later), 403) << "a replay of no match of theirs";
    // The side seen by the second player belongs to the same match.
    EXPECT_EQ(put(kIdentifier + std::string("r"), ann.token, kDocument), 204);
    EXPECT_EQ(put(kIdentifier + std::string("r"), bob.token, later), 204);
    EXPECT_EQ(put(kIdentifier + std::string("r"), dan.token, later), 403);

    auto [status, body] = get(std::string("/v1/replays/") + kIdentifier);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(kit::MatchJson::parseObject(body)->debugDescription(),
              kit::MatchJson::parseObject(later)->debugDescription());
    EXPECT_EQ(get("/v1/replays/20240102030499999").first, 404);
}

// A replay goes out as the bytes its player stored, spacing, key order and number forms included, with
// the type it always had.
TEST_P(ReplayRoutesTest, AReplayIsServedAsTheBytesStored) {
    const auto ann = createAccount("ann");
    const std::string document =
        "{ \"timestamp\": \"2024\\u00e9\",\n  \"gameboard_states\": [ {\"turn\": 1.50e0} ] }";
    ASSERT_EQ(put(kIdentifier, ann.token, document), 204);
    httplib::Client client("127.0.0.1", port_);
    for (const auto& path : {std::string("/v1/replays/") + kIdentifier,
                                   std::string("/replay/store/velmoragame/replays/") + kIdentifier + ".json"}) {
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path;
        EXPECT_EQ(answer->body, document) << path;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json") << path;
    }
}

// Match data is the players' own: naming someone's replay in a later match of one's own with them
// does not make it one's replay.
TEST_P(ReplayRoutesTest, ALaterMatchNamingAReplayDoesNotOpenItToItsPlayers) {
    const auto ann = createAccount("ann");
    const auto bob = createAccount("bob");
    const auto eve = createAccount("eve");
    startMatchNamingTheReplay(ann, bob);
    ASSERT_EQ(put(kIdentifier, ann.token, kDocument, true), 204);
    // Eve read the identifier in a shared link, plays a match of her own with Ann and names it there.
    now_ = now_ + 60;
    startMatchNamingTheReplay(eve, ann);

    const std::string forged = R"({"gameboard_states":[{}],"timestamp":"eve"})";
    EXPECT_EQ(put(kIdentifier, eve.token, forged), 403);
    EXPECT_EQ(put(kIdentifier + std::string("r"), eve.token, forged), 403)
        << "the side seen by the second player, before its players store it, is theirs too";
    EXPECT_EQ(put(kIdentifier, bob.token, kDocument), 204) << "the opponent of the match it belongs to";
    EXPECT_EQ(put(kIdentifier + std::string("r"), bob.token, kDocument), 204);
    EXPECT_EQ(put(kIdentifier, eve.token, forged), 403) << "once the replay is bound to its match";
    EXPECT_EQ(put(kIdentifier + std::string("r"), eve.token, forged), 403);
    for (const std::string side : {"", "r"})
        EXPECT_EQ(get(std::string("/replay/store/velmoragame/replays/") + kIdentifier + side + ".json").second,
                  kDocument);
}

// A replay belongs to the match that named it first, in its first turn, as the game writes it: an
// opponent who learnt the identifier cannot take it over by naming it in a match of his own with a
// sock puppet, whether he names it later in an older match or in the first turn of a match opened
// before, and whether he uploads before the replay's owner or after; nor does a restart change that.
TEST_P(ReplayRoutesTest, AReplayBelongsToTheMatchThatNamedItFirstInItsFirstTurn) {
    const auto ann = createAccount("ann");
    const auto mallory = createAccount("mallory");
    const auto pete = createAccount("pete");
    const std::string forged = R"({"gameboard_states":[{}],"timestamp":"mallory"})";
    const std::string annsRecord = R"({"gameboard_states":[{},{}],"timestamp":"202401020304"})";
    const std::string replays[] = {"20240102030400011", "20240102030400022"};
    for (const bool annFirst : {true, false}) {
        SCOPED_TRACE(annFirst ? "ann uploads first" : "mallory uploads first");
        const std::string named = replays[annFirst ? 0 : 1];
        // Mallory's older match with his puppet, his first turn naming a replay of its own, and a
        // second match with the puppet he has not played yet.
        const auto older = startedMatch(mallory, pete);
        ScriptedGame olderGame(mallory.id);
        olderGame.playQuietTurn(0, 0);
        olderGame.setReplayIdentifier(named.substr(0, 12) + "99999");
        ASSERT_EQ(post("/v1/matches/" + older.matchID + "/end-turn", mallory.token,
                       endTurnBody(older, pete.id, olderGame.data()))
                      .status,
                  200);
        const auto waiting = startedMatch(mallory, pete);
        now_ = now_ + 60;

        // Ann's game with Mallory names its replay in her first turn.
        startMatchNamingTheReplay(ann, mallory, named);

        // Mallory names it in both matches with his puppet: later than the first turn of the older
        // one, and in the first turn of the one opened before Ann's.
        olderGame.playQuietTurn(1, 2);
        ASSERT_EQ(post("/v1/matches/" + older.matchID + "/end-turn", pete.token,
                       endTurnBody(loadMatch(pete, older.matchID), mallory.id, olderGame.data()))
                      .status,
                  200);
        olderGame.playQuietTurn(0, 3);
        olderGame.setReplayIdentifier(named);
        ASSERT_EQ(post("/v1/matches/" + older.matchID + "/end-turn", mallory.token,
                       endTurnBody(loadMatch(mallory, older.matchID), pete.id, olderGame.data()))
                      .status,
                  200);
        ScriptedGame waitingGame(mallory.id);
        waitingGame.playQuietTurn(0, 4);
        waitingGame.setReplayIdentifier(named);
        ASSERT_EQ(post("/v1/matches/" + waiting.matchID + "/end-turn", mallory.token,
                       endTurnBody(waiting, pete.id, waitingGame.data()))
                      .status,
                  200);

        if (annFirst) {
            ASSERT_EQ(put(named, ann.token, kDocument, true), 204);
        }
        // Mallory, her opponent, writes to the replay of their match; his puppet plays no part in it.
        EXPECT_EQ(put(named, mallory.token, forged, true), 204);
        EXPECT_EQ(put(named, pete.token, forged), 403);
        EXPECT_EQ(put(named + "r", pete.token, forged), 403);
        // Ann's upload is never refused for what another player stored first, even create-only.
        EXPECT_EQ(put(named, ann.token, annsRecord, true), 204);
        EXPECT_EQ(put(named, ann.token, annsRecord, true), 412) << "over what she stored herself";
        EXPECT_EQ(get("/replay/store/velmoragame/replays/" + named + ".json").second, annsRecord);

        restartServer();
        EXPECT_EQ(put(named, pete.token, forged), 403) << "after a restart";
        EXPECT_EQ(put(named, mallory.token, forged), 204) << "after a restart";
        EXPECT_EQ(put(named, ann.token, annsRecord, true), 204) << "after a restart";
        EXPECT_EQ(get("/v1/replays/" + named).second.find("mallory"), std::string::npos);
    }
}

TEST_P(ReplayRoutesTest, RefusesWhatIsNotAReplay) {
    const auto ann = createAccount("ann");
    for (const std::string identifier : {"2024010203041234", "202401020304123456", "2024010203041234x"})
        EXPECT_EQ(put(identifier, ann.token, kDocument), 400) << identifier;
    EXPECT_EQ(put("..%2F..%2Fx", ann.token, kDocument), 404) << "no path of its own";
    EXPECT_EQ(put(kIdentifier, ann.token, "[1, 2]"), 400) << "not a JSON object";
    EXPECT_EQ(put(kIdentifier, ann.token, std::string(kMaximumBodyBytes + 1, ' ')), 413)
        << "over the body limit";
    EXPECT_EQ(get("/v1/replays/..%2F..%2Fmatches.sqlite").first, 404);
}

TEST_P(ReplayRoutesTest, ServesTheReplayPageAndItsDocuments) {
    const auto ann = createAccount("ann");
    ASSERT_EQ(put(kIdentifier + std::string("r"), ann.token, kDocument), 204);
    auto [pageStatus, page] = get("/replay/");
    EXPECT_EQ(pageStatus, 200);
    EXPECT_NE(page.find("replay.js"), std::string::npos);
    EXPECT_EQ(get("/replay/crown.svg").first, 200);
    EXPECT_EQ(get("/replay/secret.txt").first, 404);
    auto [status, body] = get(std::string("/replay/store/velmoragame/replays/") + kIdentifier + "r.json");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, kDocument);
}

// The game's side: the remote service's shared store uploads with the signed-in token and reads back.
TEST_P(ReplayRoutesTest, TheRemoteServicesStoreUploadsAndDownloads) {
    kit::RunLoop::sharedInstance().useRealClock();
    kit::RemoteMatchServiceOptions options;
    options.address = "http://127.0.0.1:" + std::to_string(port_);
    options.profilePath = folder_ / "ann" / "online-account.json";
    auto service = std::make_shared<kit::RemoteMatchService>(options);
    auto store = service->sharedObjectStore();
    const auto file = folder_ / "upload.json";
    ASSERT_TRUE(kit::writeFileAtomically(file, kDocument));
    const std::string key = std::string("replays/") + kIdentifier + ".json";

    std::optional<kit::UploadTask::Result> refused;
    store->upload(std::make_shared<kit::UploadRequest>("velmoragame", key, file))
        ->continueOnMain([&](const auto& result) { refused = result; });
    ASSERT_TRUE(runMainUntil([&] { return refused.has_value(); }));
    EXPECT_TRUE(!*refused && kit::isCloudError(refused->error(), kit::CloudErrorCode::AccessDenied))
        << "nobody signed in";

    service->signInWithAccount("ann", "password1", true, nullptr);
    ASSERT_TRUE(runMainUntil([&] { return service->localPlayer().isAuthenticated; }));
    std::optional<kit::UploadTask::Result> uploaded;
    store
        ->upload(std::make_shared<kit::UploadRequest>("velmoragame", key, file, kit::WritePolicy::CreateOnly))
        ->continueOnMain([&](const auto& result) { uploaded = result; });
    ASSERT_TRUE(runMainUntil([&] { return uploaded.has_value(); }));
    EXPECT_TRUE(*uploaded) << uploaded->error().message;

    std::optional<kit::UploadTask::Result> again;
    store
        ->upload(std::make_shared<kit::UploadRequest>("velmoragame", key, file, kit::WritePolicy::CreateOnly))
        ->continueOnMain([&](const auto& result) { again = result; });
    ASSERT_TRUE(runMainUntil([&] { return again.has_value(); }));
    EXPECT_TRUE(!*again && kit::isCloudError(again->error(), kit::CloudErrorCode::AlreadyExists));

    std::optional<kit::DownloadTask::Result> downloaded, missing;
    store->download("velmoragame", key)->continueOnMain([&](const auto& result) { downloaded = result; });
    store->download("velmoragame", "replays/20240102030499999.json")->continueOnMain([&](const auto& result) {
        missing = result;
    });
    ASSERT_TRUE(runMainUntil([&] { return downloaded && missing; }));
    ASSERT_TRUE(*downloaded) << downloaded->error().message;
    EXPECT_EQ(*kit::readTextFile(**downloaded), kDocument);
    EXPECT_TRUE(!*missing && kit::isCloudError(missing->error(), kit::CloudErrorCode::NotFound));
    kit::RunLoop::sharedInstance().useVirtualClock();
}

class ReplayQuotaTest : public ReplayRoutesTest {
protected:
    void SetUp() override {
        replayQuota_ = {3, 3000};
        ReplayRoutesTest::SetUp();
    }
    // A replay document of `bytes` bytes.
    static std::string documentOf(std::size_t bytes) {
        std::string document = R"({"gameboard_states":[],"timestamp":")";
        return document + std::string(bytes - document.size() - 2, '7') + "\"}";
    }
};

// One account cannot fill the disk: its replays are counted, each once at its present size however
// often it was replaced, and what would go over is refused with the reason and changes nothing.
TEST_P(ReplayQuotaTest, AnAccountsReplaysStayWithinItsQuota) {
    const auto ann = createAccount("ann");
    const auto bob = createAccount("bob");
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(put("20240102030400001", ann.token, documentOf(1000)), 204) << "replaced " << i << " times";
    ASSERT_EQ(put("20240102030400002", ann.token, documentOf(1000)), 204);
    ASSERT_EQ(put("20240102030400003", ann.token, documentOf(900)), 204);
    EXPECT_EQ(put("20240102030400004", ann.token, documentOf(100)), 403) << "a fourth replay";
    EXPECT_EQ(put("20240102030400003", ann.token, documentOf(1100)), 403) << "over the bytes";
    EXPECT_EQ(get("/replay/store/velmoragame/replays/20240102030400003.json").second, documentOf(900));
    EXPECT_EQ(get("/v1/replays/20240102030400004").first, 404);
    EXPECT_EQ(put("20240102030400003", ann.token, documentOf(1000)), 204) << "up to the bytes";
    EXPECT_EQ(put("20240102030400005", bob.token, documentOf(1000)), 204) << "another account's quota";
}

INSTANTIATE_TEST_SUITE_P(Stores, ReplayQuotaTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

INSTANTIATE_TEST_SUITE_P(Stores, ReplayRoutesTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
