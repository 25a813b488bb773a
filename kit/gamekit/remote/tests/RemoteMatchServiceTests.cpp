// The remote match service against a server the test scripts: each call's request and answer, the
// errors it maps back, the token's life and the event loop.
#include "kit/foundation/FileIO.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RetryBackoff.h"
#include "kit/gamekit/MatchEvent.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"
#include "kit/gamekit/remote/MatchServerAddress.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/gamekit/remote/tests/ScriptedMatchServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace kit;
using kit::testing::runMainUntil;
using kit::testing::ScriptedMatchServer;
using Code = MatchServiceErrorCode;

// A fixed two-player open match with Ann to play and version 7. Summaries such as "M:1@7" below
// are built from its matchID and version, so changing either changes every expected summary.
TurnBasedMatch sampleMatch(const std::string& id = "M:1") {
    TurnBasedMatch match;
    match.matchID = id;
    match.creationDate = 1765000000;
    match.status = MatchStatus::Open;
    match.participants = {{"P:ann", ParticipantStatus::Active, MatchOutcome::None, std::nullopt},
                          {"P:bob", ParticipantStatus::Active, MatchOutcome::None, std::nullopt}};
    match.currentParticipantIndex = 0;
    match.matchData = {1, 2, 3};
    match.matchDataMaximumSize = 4096;
    match.version = 7;
    return match;
}

// Writes a Value with MatchJson, so the bodies scripted here have the same JSON form the tests
// later parse back.
std::string json(const Value& value) {
    return MatchJson::write(value);
}

// The match wrapped under a "match" key. This is the shape in which loadMatch and every
// match-changing route is answered here.
std::string matchBody(const TurnBasedMatch& match = sampleMatch()) {
    return json(Dictionary{{"match", MatchJson::toJson(match)}});
}

const GamePlayer kAnn{"P:ann", "Ann", "Ann", false};

// Ann's account session holding the given token. Both sign-in and account creation are answered
// with it here, and the kept token is then checked against it in the profile file.
std::string sessionBody(const std::string& token) {
    return json(MatchJson::toJson(AccountSession{kAnn, token, 1766000000}));
}

// A recorded body that is not a JSON object, such as the empty body of a GET, gives a default
// Value instead of a failure.
Value bodyOf(const kit::testing::RecordedRequest& request) {
    auto body = MatchJson::parseObject(request.body);
    return body ? *body : Value();
}

// Counts its answers and where they ran.
struct Answers {
    // How many times a completion ran. Tests wait for it to pass zero, then check that it stays at
    // one.
    int count = 0;
    // Stays true only while every answer ran on the main thread; a single answer elsewhere makes
    // it false for good.
    bool allOnMain = true;
    std::optional<Error> error;
    std::string summary;

    // Only the last answer's error and summary are kept; earlier answers leave a trace only in
    // count and allOnMain.
    void take(std::optional<Error> answerError, std::string answerSummary = {}) {
        ++count;
        allOnMain = allOnMain && isMainThread();
        error = std::move(answerError);
        summary = std::move(answerSummary);
    }
};

class RemoteMatchServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Requests go over real sockets on other threads, so main-loop timers must run on wall
        // time. TearDown puts the virtual clock back.
        RunLoop::sharedInstance().useRealClock();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The profile is named after the test and deleted first, so each test starts with no kept
        // token and none leaks between tests.
        profile = Paths::temp() / "remote-match-service" / (std::string(info->name()) + ".json");
        std::filesystem::remove(profile);
        // An idle server: polls are held briefly and answered with nothing.
        server.on("GET", "/v1/events", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            response.set_content(R"({"events":[]})", "application/json");
        });
    }
    void TearDown() override {
        // Dropping the service first ends its event loop while the real clock still runs.
        service.reset();
        RunLoop::sharedInstance().useVirtualClock();
    }

    // A 5 s request timeout and a 1 s event wait keep tests short. The back-off starts at
    // firstRetryDelay and is capped at longestRetryDelay, which defaults to 0.2 s and 0.8 s.
    std::shared_ptr<RemoteMatchService> makeService(const std::string& address, double firstRetryDelay = 0.2,
                                                    double longestRetryDelay = 0.8) {
        RemoteMatchServiceOptions options;
        options.address = address;
        options.profilePath = profile;
        options.requestTimeout = 5;
        options.eventWait = 1;
        options.eventRetryBackoff = RetryBackoff(firstRetryDelay, longestRetryDelay);
        return std::make_shared<RemoteMatchService>(options);
    }

    void signIn(double firstRetryDelay = 0.2, double longestRetryDelay = 0.8) {
        service = makeService(server.address(), firstRetryDelay, longestRetryDelay);
        // Signs in to an existing account with the session answer holding tok-1, then waits until
        // the player is authenticated. Clearing the requests leaves each test only its own, apart
        // from the event polls that start once signed in.
        server.answer("POST", "/v1/sessions", 200, sessionBody("tok-1"));
        service->signInWithAccount("Ann", "secret-pass", false, nullptr);
        ASSERT_TRUE(runMainUntil([&] { return service->localPlayer().isAuthenticated; }));
        server.clearRequests();
    }

    ScriptedMatchServer server;
    std::filesystem::path profile;
    std::shared_ptr<RemoteMatchService> service;
};

TEST_F(RemoteMatchServiceTest, SignInKeepsTheTokenPrivatelyAndOnlyForItsServer) {
    service = makeService(server.address());
    std::vector<std::pair<std::optional<SignInRequest>, std::optional<Error>>> handled;
    service->authenticate([&](std::optional<SignInRequest> request, std::optional<Error> error) {
        handled.emplace_back(request, error);
    });
    // With no kept token, authenticate answers with an account sign-in request and never contacts
    // the server.
    ASSERT_TRUE(runMainUntil([&] { return !handled.empty(); }));
    ASSERT_TRUE(handled[0].first);
    EXPECT_EQ(handled[0].first->kind, SignInKind::Account);
    EXPECT_TRUE(server.requests().empty()) << "no token yet: nothing to ask the server";

    server.answer("POST", "/v1/accounts", 201, sessionBody("tok-1"));
    Answers answers;
    service->signInWithAccount("Ann", "secret-pass", true, [&](auto error) { answers.take(error); });
    ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; }));
    EXPECT_FALSE(answers.error);
    EXPECT_TRUE(answers.allOnMain);
    EXPECT_EQ(service->localPlayer().player.alias, "Ann");
    // The handler given to authenticate is called again after the sign-in, with neither a request
    // nor an error.
    ASSERT_TRUE(runMainUntil([&] { return handled.size() == 2; }));
    EXPECT_FALSE(handled[1].first || handled[1].second) << "the handler hears the sign-in";

    auto accounts = server.requestsTo("/v1/accounts");
    ASSERT_EQ(accounts.size(), 1u);
    // Creating an account sends no Authorization header, since no token exists yet; the name and
    // password travel in the body.
    EXPECT_EQ(accounts[0].authorization, "");
    EXPECT_EQ(MatchJson::fromJson<AccountCredentials>(bodyOf(accounts[0])).valueOr({}),
              (AccountCredentials{"Ann", "secret-pass"}));

    struct stat info {};
    ASSERT_EQ(::stat(profile.c_str(), &info), 0);
    // The profile holding the token is readable and writable by its owner only (mode 0600).
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(readTextFile(profile).valueOr("").find("tok-1"), std::string::npos);

    // The next start signs in with the kept token.
    server.answer("GET", "/v1/me", 200, json(Dictionary{{"player", MatchJson::toJson(kAnn)}}));
    // A fresh service reads the kept token and sends it to /v1/me. The player in the answer
    // completes authenticate with neither a request nor an error, so no password is asked for.
    service = makeService(server.address());
    bool signedIn = false;
    service->authenticate([&](auto request, auto error) { signedIn = !request && !error; });
    ASSERT_TRUE(runMainUntil([&] { return signedIn; }));
    auto me = server.requestsTo("/v1/me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].authorization, "Bearer tok-1");

    // Another server never sees it.
    ScriptedMatchServer other;
    // The kept token is bound to the first server's address. A service pointed elsewhere asks for
    // a sign-in, and the other server receives no request at all.
    service = makeService(other.address());
    std::optional<SignInRequest> asked;
    service->authenticate([&](auto request, auto) { asked = request; });
    ASSERT_TRUE(runMainUntil([&] { return asked.has_value(); }));
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(RemoteMatchServiceTest, AnotherServerIsTakenOnlyBeforeSignInAndByTheSettingsRules) {
    using Problem = MatchServerAddressProblem;
    ScriptedMatchServer other;
    service = makeService(server.address());
    // Each refused address is paired with the problem setAddress must report. After each refusal
    // the location is still the first server.
    const std::pair<std::string, Problem> refused[] = {
        {"http://10.1.2.3:8080", Problem::PlainHttpAcrossNetwork},
        {"ftp://127.0.0.1", Problem::NotHttp},
        {other.address() + "/v1", Problem::NotJustHostAndPort},
        {"https://", Problem::NoValidHost},
    };
    for (const auto& [address, problem] : refused) {
        auto error = service->setAddress(address);
        ASSERT_TRUE(error) << address;
        EXPECT_EQ(MatchServerAddress::problemOf(*error), problem) << address;
        EXPECT_EQ(service->location(), server.address());
    }

    // A trailing slash is taken and dropped: the location equals the other server's address
    // without it.
    EXPECT_FALSE(service->setAddress(other.address() + "/"));
    EXPECT_EQ(service->location(), other.address());
    other.answer("POST", "/v1/sessions", 200, sessionBody("tok-other"));
    Answers answers;
    service->signInWithAccount("Ann", "secret-pass", false, [&](auto error) { answers.take(error); });
    ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; }));
    EXPECT_FALSE(answers.error);
    EXPECT_EQ(other.requestsTo("/v1/sessions").size(), 1u);
    EXPECT_TRUE(server.requests().empty());

    // Once signed in, any change is refused with InvalidState, even to an address that would be
    // valid, and the location stays put.
    auto signedInError = service->setAddress(server.address());
    ASSERT_TRUE(signedInError);
    EXPECT_TRUE(isMatchServiceError(*signedInError, Code::InvalidState));
    EXPECT_EQ(service->location(), other.address());

    RemoteMatchServiceOptions options;
    options.address = server.address();
    options.allowPlainHttp = true;
    // With allowPlainHttp set, plain http to a non-loopback address passes setAddress.
    EXPECT_FALSE(RemoteMatchService(options).setAddress("http://10.1.2.3:8080")) << "allowed by the setting";
}

// A token answered by one server is never kept for the server chosen while the answer travelled.
TEST_F(RemoteMatchServiceTest, ATokenFromTheServerLeftDuringSignInIsNotKept) {
    ScriptedMatchServer other;
    service = makeService(server.address());
    // The 200 ms hold lets setAddress run while the sign-in request is still in flight.
    server.on("POST", "/v1/sessions", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        response.set_content(sessionBody("tok-1"), "application/json");
    });
    Answers answers;
    service->signInWithAccount("Ann", "secret-pass", false, [&](auto error) { answers.take(error); });
    // The change is accepted because nobody is signed in yet.
    ASSERT_FALSE(service->setAddress(other.address()));
    ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; }));
    // The token the old server answers with arrives too late: the sign-in ends with Cancelled,
    // nobody is signed in, and no profile is written.
    ASSERT_TRUE(answers.error);
    EXPECT_TRUE(isMatchServiceError(*answers.error, Code::Cancelled));
    EXPECT_FALSE(service->localPlayer().isAuthenticated);
    EXPECT_FALSE(std::filesystem::exists(profile));
}

TEST_F(RemoteMatchServiceTest, SignInRefusalsKeepTheirCodes) {
    service = makeService(server.address());
    struct Case {
        int status;
        std::string body;
        Code code;
    };
    // Refusals whose error body carries a code, each mapped to its service code. The last case is
    // a success status whose body does not decode as a full session, and it maps to Unknown.
    const std::vector<Case> cases = {
        {401, R"({"error":{"code":3,"message":"wrong name or password"}})", Code::NotAuthenticated},
        {409, R"({"error":{"code":13,"message":"taken"}})", Code::NameTaken},
        {400, R"({"error":{"code":12,"message":"too long"}})", Code::InvalidName},
        {429, R"({"error":{"code":1,"message":"slow down"}})", Code::TooManyAttempts},
        {201, R"({"player":{"playerID":"P"},"token":"t","expiresAt":1})", Code::Unknown},
    };
    for (const auto& c : cases) {
        // Every case replaces the accounts handler and sends a Retry-After header, whatever the
        // status.
        server.on("POST", "/v1/accounts", [c](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            response.set_header("Retry-After", "30");
            response.set_content(c.body, "application/json");
        });
        Answers answers;
        service->signInWithAccount("Ann", "secret-pass", true, [&](auto error) { answers.take(error); });
        ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; })) << c.status;
        ASSERT_TRUE(answers.error) << c.status;
        EXPECT_TRUE(isMatchServiceError(*answers.error, c.code)) << c.status << " " << answers.error->message;
        EXPECT_FALSE(service->localPlayer().isAuthenticated);
        EXPECT_FALSE(std::filesystem::exists(profile));
    }
    // A 429 with no body at all: the status alone gives the refusal, and its message must name the
    // sign-in and the 30 s from Retry-After.
    server.on("POST", "/v1/accounts", [](const httplib::Request&, httplib::Response& response) {
        response.status = 429;
        response.set_header("Retry-After", "30");
    });
    Answers waited;
    service->signInWithAccount("Ann", "secret-pass", true, [&](auto error) { waited.take(error); });
    ASSERT_TRUE(runMainUntil([&] { return waited.count > 0; }));
    EXPECT_NE(waited.error->message.find("30"), std::string::npos) << "the player learns how long to wait";
    EXPECT_NE(waited.error->message.find("sign-in"), std::string::npos) << waited.error->message;
}

TEST_F(RemoteMatchServiceTest, EveryCallIsItsRequestAndItsAnswerComesBackOnceOnTheMainThread) {
    signIn();
    const auto match = sampleMatch();
    const std::vector<std::uint8_t> data = {9, 8, 7, 6};
    // Scripts every route the cases below reach. Each match route answers the sample match, so
    // every match summary reads "M:1@7".
    server.answer("GET", "/v1/matches", 200,
                  json(Dictionary{{"matches", MatchJson::listToJson(std::vector{match})}}));
    for (const char* path :
         {"/v1/matches/M:1", "/v1/matches/find", "/v1/matches/for-invite", "/v1/matches/M:1/save",
          "/v1/matches/M:1/end-turn", "/v1/matches/M:1/quit-in-turn", "/v1/matches/M:1/quit-out-of-turn",
          "/v1/matches/M:1/end", "/v1/matches/M:1/accept", "/v1/matches/M:1/decline"})
        server.answer(std::string(path) == "/v1/matches/M:1" ? "GET" : "POST", path, 200, matchBody());
    // The data answer decodes to the bytes whose count gives the loadMatchData summary "4".
    server.answer("GET", "/v1/matches/M:1/data", 200, R"({"data":"CQgHBg=="})");
    server.answer("DELETE", "/v1/matches/M:1", 204, "");
    server.answer("GET", "/v1/players", 200,
                  json(Dictionary{{"players", MatchJson::listToJson(std::vector{kAnn})}}));
    server.answer("POST", "/v1/scores/query", 200,
                  json(Dictionary{{"scores", MatchJson::listToJson(
                                                 std::vector{LeaderboardScore{"elo", "P:ann", 1516, 1}})}}));
    server.answer("POST", "/v1/friend-requests", 204, "");
    server.answer("GET", "/v1/friend-requests", 200,
                  json(Dictionary{{"requests", MatchJson::listToJson(std::vector{
                                                   FriendRequest{"P:bob", "Bob", "P:ann", "hi"}})}}));
    server.answer("POST", "/v1/friend-requests/P:bob/accept", 204, "");

    using Done = std::function<void(std::optional<Error>, std::string)>;
    // Summary of a match completion: "matchID@version", or "none" when no match came.
    auto onMatch = [](Done done) {
        return [done](std::optional<TurnBasedMatch> m, std::optional<Error> e) {
            done(e, m ? m->matchID + "@" + std::to_string(m->version) : "none");
        };
    };
    // Summary of a list completion: the element count. It serves players, matches, scores, friend
    // requests and data bytes alike.
    auto onList = [](Done done) {
        return [done](auto list, std::optional<Error> e) { done(e, std::to_string(list.size())); };
    };
    // Completions that carry only an error summarise success as "ok".
    auto onError = [](Done done) { return [done](std::optional<Error> e) { done(e, "ok"); }; };
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        std::vector<const char*> bodyFields;
        std::string summary;
        std::function<void(RemoteMatchService&, Done)> call;
    };
    // Bob before Ann, the reverse of the match's order, so the body check below shows that the
    // order reaches the server unchanged.
    const std::vector<Participant> next = {match.participants[1], match.participants[0]};
    // Each case holds its name, HTTP method, path with query, the body fields the request must
    // carry, the expected summary, and the call that makes it.
    const std::vector<Case> cases = {
        {"loadPlayers",
         "GET",
         "/v1/players?ids=P:ann,P:bob",
         {},
         "1",
         [&](auto& s, Done d) {
             s.loadPlayers({"P:ann", "P:bob"}, onList(d));
         }},
        {"loadPlayerWithAlias",
         "GET",
         "/v1/players?alias=Ann Lee",
         {},
         "1",
         [&](auto& s, Done d) { s.loadPlayerWithAlias("Ann Lee", onList(d)); }},
        {"loadMatches", "GET", "/v1/matches", {}, "1", [&](auto& s, Done d) { s.loadMatches(onList(d)); }},
        {"loadMatch",
         "GET",
         "/v1/matches/M:1",
         {},
         "M:1@7",
         [&](auto& s, Done d) { s.loadMatch("M:1", onMatch(d)); }},
        {"findMatch",
         "POST",
         "/v1/matches/find",
         {"request"},
         "M:1@7",
         [&](auto& s, Done d) {
             s.findMatch(MatchRequest{2, 2, 3, {}}, onMatch(d));
         }},
        {"matchForInvite",
         "POST",
         "/v1/matches/for-invite",
         {"invite"},
         "M:1@7",
         [&](auto& s, Done d) {
             s.matchForInvite(MatchInvite{"M:1", "P:bob"}, onMatch(d));
         }},
        {"loadMatchData",
         "GET",
         "/v1/matches/M:1/data",
         {},
         "4",
         [&](auto& s, Done d) { s.loadMatchData(match, onList(d)); }},
        {"saveCurrentTurn",
         "POST",
         "/v1/matches/M:1/save",
         {"match", "data"},
         "M:1@7",
         [&](auto& s, Done d) { s.saveCurrentTurn(match, data, onMatch(d)); }},
        {"endTurn",
         "POST",
         "/v1/matches/M:1/end-turn",
         {"match", "next", "timeout", "data"},
         "M:1@7",
         [&](auto& s, Done d) { s.endTurn(match, next, 86400, data, onMatch(d)); }},
        {"participantQuitInTurn",
         "POST",
         "/v1/matches/M:1/quit-in-turn",
         {"match", "outcome", "next", "timeout", "data"},
         "M:1@7",
         [&](auto& s, Done d) {
             s.participantQuitInTurn(match, MatchOutcome::Quit, next, 60, data, onMatch(d));
         }},
        {"participantQuitOutOfTurn",
         "POST",
         "/v1/matches/M:1/quit-out-of-turn",
         {"match", "outcome"},
         "M:1@7",
         [&](auto& s, Done d) { s.participantQuitOutOfTurn(match, MatchOutcome::Quit, onMatch(d)); }},
        {"endMatchInTurn",
         "POST",
         "/v1/matches/M:1/end",
         {"match", "data", "scores"},
         "M:1@7",
         [&](auto& s, Done d) {
             s.endMatchInTurn(match, data, {{"elo", "P:ann", 1516, 0}}, onMatch(d));
         }},
        {"acceptInvite",
         "POST",
         "/v1/matches/M:1/accept",
         {"match"},
         "M:1@7",
         [&](auto& s, Done d) { s.acceptInvite(match, onMatch(d)); }},
        {"declineInvite",
         "POST",
         "/v1/matches/M:1/decline",
         {"match"},
         "M:1@7",
         [&](auto& s, Done d) { s.declineInvite(match, onMatch(d)); }},
        {"remove",
         "DELETE",
         "/v1/matches/M:1",
         {},
         "ok",
         [&](auto& s, Done d) { s.remove(match, onError(d)); }},
        {"loadScores",
         "POST",
         "/v1/scores/query",
         {"query"},
         "1",
         [&](auto& s, Done d) {
             s.loadScores(LeaderboardQuery{"elo", {}, {}, {}}, onList(d));
         }},
        {"sendFriendRequest",
         "POST",
         "/v1/friend-requests",
         {"recipients", "message"},
         "ok",
         [&](auto& s, Done d) { s.sendFriendRequest({"P:bob"}, "hi", onError(d)); }},
        {"loadFriendRequests",
         "GET",
         "/v1/friend-requests",
         {},
         "1",
         [&](auto& s, Done d) { s.loadFriendRequests(onList(d)); }},
        {"acceptFriendRequest",
         "POST",
         "/v1/friend-requests/P:bob/accept",
         {},
         "ok",
         [&](auto& s, Done d) { s.acceptFriendRequest("P:bob", onError(d)); }},
    };
    // Each case starts with no recorded requests and counts its own answers.
    for (const auto& c : cases) {
        server.clearRequests();
        Answers answers;
        c.call(*service,
               [&](std::optional<Error> error, std::string summary) { answers.take(error, summary); });
        ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; })) << c.name;
        // The main loop runs another 50 ms, so a second completion would be counted before the
        // check.
        runMainUntil([] { return false; }, 0.05); // a second answer would arrive now
        EXPECT_EQ(answers.count, 1) << c.name;
        EXPECT_TRUE(answers.allOnMain) << c.name;
        EXPECT_FALSE(answers.error) << c.name << ": " << answers.error.value_or(Error{}).message;
        EXPECT_EQ(answers.summary, c.summary) << c.name;

        auto sent = server.requests();
        // Event polls run alongside the call. They are dropped so that exactly one request, the
        // call's own, remains.
        std::erase_if(sent, [](const auto& r) { return r.path.starts_with("/v1/events"); });
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].method, c.method) << c.name;
        // Every signed-in call carries the bearer token from the sign-in.
        EXPECT_EQ(sent[0].authorization, "Bearer tok-1") << c.name;
        const auto body = bodyOf(sent[0]);
        // Only the presence of each field is checked here; the endTurn body is checked in full
        // below.
        for (const char* field : c.bodyFields)
            EXPECT_TRUE(body.contains(field)) << c.name << " lacks " << field;
    }

    // One body in full: what the server's rules need to check the turn.
    server.clearRequests();
    // A second endTurn, whose body is decoded field by field: the match at version 7, next in
    // Bob-then-Ann order, the 86400 s timeout, and the four data bytes.
    bool ended = false;
    service->endTurn(match, next, 86400, data, [&](auto, auto) { ended = true; });
    ASSERT_TRUE(runMainUntil([&] { return ended; }));
    auto body = bodyOf(server.requestsTo("/v1/matches/M:1/end-turn").at(0));
    EXPECT_EQ(MatchJson::fromJson<TurnBasedMatch>(body["match"]).valueOr({}).version, 7);
    EXPECT_EQ(MatchJson::listFromJson<Participant>(body["next"]).valueOr({}), next);
    EXPECT_EQ(body["timeout"].asDouble(), 86400);
    EXPECT_EQ(MatchJson::dataFromJson(body["data"]).valueOr({}), data);
}

TEST_F(RemoteMatchServiceTest, RefusalsMapToTheServiceCodes) {
    signIn();
    struct Case {
        int status;
        std::string body;
        Code code;
    };
    const std::vector<Case> cases = {
        {409, R"({"error":{"code":8,"message":"played meanwhile"}})", Code::StaleVersion},
        {409, R"({"error":{"code":7,"message":"not yours"}})", Code::NotYourTurn},
        {403, R"({"error":{"code":6,"message":"not yours"}})", Code::NotParticipant},
        {400, R"({"error":{"code":9,"message":"too big"}})", Code::MatchDataTooLarge},
        // Without a body the status decides.
        {403, "", Code::NotParticipant},
        {404, "<html>gone</html>", Code::NotFound},
        {413, "", Code::MatchDataTooLarge},
        {500, "", Code::Storage},
        {502, "", Code::NotAvailable},
        // Answers that are not what was asked for.
        {200, "not json", Code::Unknown},
        {200, R"({"match":{"matchID":5}})", Code::Unknown},
        {200, R"({"matches":[]})", Code::Unknown},
    };
    // Each case re-scripts the single match route with its status and body.
    for (const auto& c : cases) {
        server.answer("GET", "/v1/matches/M:1", c.status, c.body);
        Answers answers;
        std::optional<TurnBasedMatch> loaded;
        service->loadMatch("M:1", [&](auto match, auto error) {
            loaded = match;
            answers.take(error);
        });
        ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; })) << c.status << c.body;
        ASSERT_TRUE(answers.error) << c.status << " " << c.body;
        EXPECT_TRUE(isMatchServiceError(*answers.error, c.code))
            << c.status << " " << c.body << " gave " << answers.error->code << " " << answers.error->message;
        // A refusal hands over no match together with its error.
        EXPECT_FALSE(loaded);
        // None of these refusals signs the player out; only a 401 does that.
        EXPECT_TRUE(service->localPlayer().isAuthenticated);
    }

    // With the server stopped, a failed connection maps to NotAvailable.
    server.stop();
    Answers unreachable;
    service->loadMatches([&](auto, auto error) { unreachable.take(error); });
    ASSERT_TRUE(runMainUntil([&] { return unreachable.count > 0; }));
    ASSERT_TRUE(unreachable.error);
    EXPECT_TRUE(isMatchServiceError(*unreachable.error, Code::NotAvailable)) << unreachable.error->message;
}

// Only sign-in has a limit on attempts; any other call held back is just asked to come back.
TEST_F(RemoteMatchServiceTest, ARefusalForTooManyRequestsSaysWhatWasRefused) {
    signIn();
    // The same 429 with and without Retry-After: the code stays TooManyAttempts, and only the
    // message changes.
    for (const std::string retryAfter : {"", "2"}) {
        server.on("GET", "/v1/matches/M:1", [retryAfter](const httplib::Request&, httplib::Response& response) {
            response.status = 429;
            if (!retryAfter.empty()) response.set_header("Retry-After", retryAfter);
            response.set_content(R"({"error":{"code":15,"message":"Too many waits at once"}})", "application/json");
        });
        Answers answers;
        service->loadMatch("M:1", [&](auto, auto error) { answers.take(error); });
        ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; })) << retryAfter;
        ASSERT_TRUE(answers.error) << retryAfter;
        EXPECT_TRUE(isMatchServiceError(*answers.error, Code::TooManyAttempts)) << answers.error->code;
        // Without the header the message says "shortly"; with "2" it says "in 2 s". Neither
        // message mentions sign-in.
        EXPECT_EQ(answers.error->message,
                  retryAfter.empty() ? "Too many requests; try again shortly" : "Too many requests; try again in 2 s");
        EXPECT_TRUE(service->localPlayer().isAuthenticated);
    }
}

// Nobody is signed in: both calls are refused on the main thread without a request.
TEST_F(RemoteMatchServiceTest, CallsBeforeSignInAreRefusedWithoutARequest) {
    service = makeService(server.address());
    Answers answers;
    service->loadMatches([&](auto, auto error) { answers.take(error); });
    service->remove(sampleMatch(), [&](auto error) { answers.take(error); });
    ASSERT_TRUE(runMainUntil([&] { return answers.count == 2; }));
    EXPECT_TRUE(answers.allOnMain);
    // The error checked is the last answer's, the one given to remove.
    EXPECT_TRUE(isMatchServiceError(*answers.error, Code::NotAuthenticated));
    EXPECT_TRUE(server.requests().empty());
}

// Started with a kept sign-in its server has not confirmed (out of reach here): calls say the server
// cannot be reached, as a kept turn must hear to wait for it, not that nobody is signed in.
TEST_F(RemoteMatchServiceTest, CallsWhileAKeptSignInCannotBeCheckedSayTheServerIsOutOfReach) {
    // An address the test treats as out of reach.
    const std::string address = "http://127.0.0.1:1";
    // The kept sign-in, written by hand as an address with a token, so the service starts with a
    // token it cannot check.
    ASSERT_TRUE(writeFileAtomically(profile, MatchJson::write(Dictionary{{"address", address}, {"token", "tok-1"}})));
    service = makeService(address);
    std::optional<Error> signIn;
    service->authenticate([&](auto, auto error) { signIn = error; });
    ASSERT_TRUE(runMainUntil([&] { return signIn.has_value(); }));
    // authenticate reports NotAvailable instead of asking for a sign-in, so the kept token
    // survives the outage.
    EXPECT_TRUE(isMatchServiceError(*signIn, Code::NotAvailable));
    Answers answers;
    service->endTurn(sampleMatch(), {}, 60, {1}, [&](auto, auto error) { answers.take(error); });
    ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; }));
    // A turn played meanwhile hears that the server is out of reach, not NotAuthenticated.
    EXPECT_TRUE(isMatchServiceError(*answers.error, Code::NotAvailable)) << answers.error->message;
}

TEST_F(RemoteMatchServiceTest, ARejectedTokenSignsThePlayerOutAndAsksAgain) {
    signIn();
    std::optional<SignInRequest> asked;
    service->authenticate([&](auto request, auto) {
        if (request) asked = request;
    });
    int changes = 0;
    // Counts the authentication-change notifications posted with this service as their object.
    auto observer = NotificationCenter::sharedInstance().addObserver(
        MatchService::kAuthenticationDidChangeNotification, service.get(),
        [&](const Notification&) { ++changes; });
    ASSERT_TRUE(std::filesystem::exists(profile));

    server.answer("GET", "/v1/matches", 401, R"({"error":{"code":3,"message":"expired"}})");
    Answers answers;
    service->loadMatches([&](auto, auto error) { answers.take(error); });
    // Waits for both the call's error and the new sign-in request that the 401 triggers.
    ASSERT_TRUE(runMainUntil([&] { return answers.count > 0 && asked; }));
    EXPECT_TRUE(isMatchServiceError(*answers.error, Code::NotAuthenticated));
    EXPECT_FALSE(service->localPlayer().isAuthenticated);
    EXPECT_EQ(asked->kind, SignInKind::Account);
    // Exactly one change is posted: the sign-out caused by the rejected token.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(std::filesystem::exists(profile)) << "a dead token is not kept";
}

// Signing out forgets the token at once and ends its session on the server; a server that cannot be
// reached does not keep the player signed in.
TEST_F(RemoteMatchServiceTest, SigningOutForgetsTheTokenAndEndsItsSession) {
    // The same sign-out with a server that ends the session and with one that answers 503.
    for (const bool serverUp : {true, false}) {
        SCOPED_TRACE(serverUp ? "server up" : "server down");
        signIn();
        std::optional<SignInRequest> asked;
        service->authenticate([&](auto request, auto) {
            if (request) asked = request;
        });
        server.answer("DELETE", "/v1/sessions", serverUp ? 204 : 503, "");
        std::optional<std::optional<Error>> answered;
        service->signOut([&](std::optional<Error> error) { answered = error; });
        // Checked before the main loop runs: signOut drops the player and deletes the token file
        // at once.
        EXPECT_FALSE(service->localPlayer().isAuthenticated);
        EXPECT_FALSE(std::filesystem::exists(profile));
        ASSERT_TRUE(
            runMainUntil([&] { return answered && asked && !server.requestsTo("/v1/sessions").empty(); }));
        // The completion has no error even when the server answered 503; the local sign-out alone
        // counts.
        EXPECT_FALSE(*answered);
        EXPECT_EQ(asked->kind, SignInKind::Account);
        const auto ended = server.requestsTo("/v1/sessions").back();
        EXPECT_EQ(ended.method, "DELETE");
        // The DELETE still carries the token just forgotten, so the server knows which session to
        // end.
        EXPECT_EQ(ended.authorization, "Bearer tok-1");
        Answers answers;
        // After signing out, calls are refused as before any sign-in.
        service->loadMatches([&](auto, auto error) { answers.take(error); });
        ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; }));
        EXPECT_TRUE(isMatchServiceError(*answers.error, Code::NotAuthenticated));
    }
}

TEST_F(RemoteMatchServiceTest, AnswersAfterTheServiceHasGoneStillReachTheirCallers) {
    signIn();
    // A 401 held for 200 ms, so the answer arrives after the service is gone.
    server.on("GET", "/v1/matches", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        response.status = 401;
        response.set_content(R"({"error":{"code":3,"message":"expired"}})", "application/json");
    });
    Answers answers;
    service->loadMatches([&](auto, auto error) { answers.take(error); });
    // The last owner drops the service while its request is in flight.
    service.reset();
    ASSERT_TRUE(runMainUntil([&] { return answers.count > 0; }));
    // The caller still hears NotAuthenticated from the late answer.
    EXPECT_TRUE(isMatchServiceError(*answers.error, Code::NotAuthenticated));
    // No token is forgotten: the late 401 finds no service left to sign out.
    EXPECT_TRUE(std::filesystem::exists(profile)) << "a service that has gone signs nobody out";
}

class RecordingListener : public MatchServiceListener {
public:
    // Each callback checks that it runs on the main thread.
    void receivedTurnEventForMatch(const std::string& playerID, const TurnBasedMatch& match, bool) override {
        EXPECT_TRUE(isMainThread());
        turns.push_back(playerID + " " + match.matchID);
    }
    void matchEnded(const std::string& playerID, const TurnBasedMatch& match) override {
        EXPECT_TRUE(isMainThread());
        ended.push_back(playerID + " " + match.matchID);
    }
    std::vector<std::string> turns;
    std::vector<std::string> ended;
};

TEST_F(RemoteMatchServiceTest, EventsReachListenersUntilTheServiceGoes) {
    std::atomic<int> polls{0};
    // The first poll returns a turn on M:1 and an end of M:2; later polls are held 300 ms and
    // answered with nothing.
    server.on("GET", "/v1/events", [&](const httplib::Request& request, httplib::Response& response) {
        EXPECT_EQ(request.get_header_value("Authorization"), "Bearer tok-1");
        // The wait parameter is the eventWait option of 1 second.
        EXPECT_EQ(request.get_param_value("wait"), "1");
        if (polls++ == 0) {
            response.set_content(
                json(Dictionary{
                    {"events", MatchJson::listToJson(std::vector<MatchEvent>{
                                   {"P:ann", MatchEventKind::Turn, "M:1", true},
                                   {"P:ann", MatchEventKind::Ended, "M:2", false}})}}),
                "application/json");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.set_content(R"({"events":[]})", "application/json");
    });
    // Each event's match is fetched from these routes before listeners hear about it.
    server.answer("GET", "/v1/matches/M:1", 200, matchBody(sampleMatch("M:1")));
    server.answer("GET", "/v1/matches/M:2", 200, matchBody(sampleMatch("M:2")));
    auto listener = std::make_shared<RecordingListener>();
    signIn();
    service->registerListener(listener);
    ASSERT_TRUE(runMainUntil([&] { return !listener->ended.empty(); }));
    EXPECT_EQ(listener->turns, std::vector<std::string>{"P:ann M:1"});
    EXPECT_EQ(listener->ended, std::vector<std::string>{"P:ann M:2"});
    // The loop keeps polling after delivering events.
    ASSERT_TRUE(runMainUntil([&] { return polls >= 3; })) << "the loop keeps polling";

    // 1.5 s covers a poll already in flight (held up to 300 ms); the following second must then
    // see no new poll.
    service.reset();
    runMainUntil([] { return false; }, 1.5);
    const int afterStop = polls;
    runMainUntil([] { return false; }, 1.0);
    EXPECT_EQ(polls, afterStop) << "the loop ended with the service";
}

// A server that answers every poll at once: the loop asks about once a second while nothing comes,
// and a burst of events fetches each match it names once, an end among them told as the end.
TEST_F(RemoteMatchServiceTest, AQuietServerIsPolledAboutOnceASecondAndEachChangedMatchIsFetchedOnce) {
    std::atomic<int> polls{0};
    server.on("GET", "/v1/events", [&](const httplib::Request&, httplib::Response& response) {
        // Every poll is answered at once with nothing, except the second, which carries a burst.
        if (polls++ != 1) return response.set_content(R"({"events":[]})", "application/json");
        std::vector<MatchEvent> burst;
        // Thirty turns alternate between M:2 (even i) and M:1 (odd i), so each match is named
        // fifteen times. One M:1 turn (i = 3) has its flag set, and an end of M:2 follows.
        for (int i = 0; i < 30; ++i)
            burst.push_back({"P:ann", MatchEventKind::Turn, i % 2 ? "M:1" : "M:2", i == 3});
        burst.push_back({"P:ann", MatchEventKind::Ended, "M:2", false});
        response.set_content(json(Dictionary{{"events", MatchJson::listToJson(burst)}}), "application/json");
    });
    server.answer("GET", "/v1/matches/M:1", 200, matchBody(sampleMatch("M:1")));
    server.answer("GET", "/v1/matches/M:2", 200, matchBody(sampleMatch("M:2")));
    auto listener = std::make_shared<RecordingListener>();
    signIn();
    service->registerListener(listener);
    runMainUntil([] { return false; }, 3.0);
    // Three seconds of a server that never holds a poll: a few polls, not thousands.
    EXPECT_GE(polls, 2);
    EXPECT_LE(polls, 5);
    // Fifteen events per match still lead to one fetch each.
    EXPECT_EQ(server.requestsTo("/v1/matches/M:1").size(), 1u);
    EXPECT_EQ(server.requestsTo("/v1/matches/M:2").size(), 1u);
    // M:1 is told as a single turn. M:2's end wins over its turns, so M:2 is told only as ended.
    EXPECT_EQ(listener->turns, std::vector<std::string>{"P:ann M:1"});
    EXPECT_EQ(listener->ended, std::vector<std::string>{"P:ann M:2"});
}

TEST_F(RemoteMatchServiceTest, EventErrorsBackOffAndARejectedTokenEndsTheLoop) {
    std::atomic<int> polls{0};
    std::atomic<bool> reject{false};
    server.on("GET", "/v1/events", [&](const httplib::Request&, httplib::Response& response) {
        ++polls;
        // Plain 500s until reject is set, then a 401 with an error body.
        response.status = reject ? 401 : 500;
        response.set_content(reject ? R"({"error":{"code":3,"message":"expired"}})" : "", "application/json");
    });
    signIn();
    // Two seconds of 500s, with the back-off doubling from 0.2 s to its 0.8 s cap.
    runMainUntil([] { return false; }, 2.0);
    // 0.2, 0.4, 0.8, 0.8 ... seconds apart: a handful, not a storm.
    EXPECT_GE(polls, 3);
    EXPECT_LE(polls, 6);

    reject = true;
    // A 401 on the event poll signs the player out within 3 s.
    ASSERT_TRUE(runMainUntil([&] { return !service->localPlayer().isAuthenticated; }, 3));
    const int afterReject = polls;
    runMainUntil([] { return false; }, 1.0);
    // After the rejection the loop has ended: no poll follows in the next second.
    EXPECT_EQ(polls, afterReject);
}

// The service could not be reached for a while and answers again: the event poll notices within its
// capped back-off, and at once when another request is answered, however long its back-off.
TEST_F(RemoteMatchServiceTest, TheEventPollNoticesWithinSecondsThatTheServiceIsBack) {
    std::atomic<bool> down{true};
    std::atomic<int> failedPolls{0};
    std::atomic<int> pollsAfter{0};
    server.on("GET", "/v1/events", [&](const httplib::Request&, httplib::Response& response) {
        if (down) {
            ++failedPolls;
            response.status = 503;
            return;
        }
        ++pollsAfter;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        response.set_content(R"({"events":[]})", "application/json");
    });
    server.answer("GET", "/v1/matches/M:1", 200, matchBody());
    struct Case {
        const char* what;
        // Back-off settings, the outage to sit through, and whether a request wakes the poll.
        double firstDelay, longestDelay, outage;
        bool wokenByARequest;
    };
    // An outage long enough for the back-off to have grown past the wait below were it not capped.
    for (const Case& c : {Case{"capped back-off", 0.2, 0.8, 3.5, false},
                          Case{"woken by an answered request", 30, 30, 0.5, true}}) {
        SCOPED_TRACE(c.what);
        down = true;
        failedPolls = 0;
        pollsAfter = 0;
        signIn(c.firstDelay, c.longestDelay);
        runMainUntil([] { return false; }, c.outage);
        EXPECT_GE(failedPolls, 1);
        down = false;
        // A successful request with no completion; its answer alone shows the server is back.
        if (c.wokenByARequest) service->loadMatch("M:1", nullptr);
        // 1.2 s is longer than the 0.8 s cap but far shorter than a 30 s delay.
        EXPECT_TRUE(runMainUntil([&] { return pollsAfter > 0; }, 1.2));
        // Each round ends with its service gone, so the next signIn starts a fresh one.
        service.reset();
    }
}

} // namespace
