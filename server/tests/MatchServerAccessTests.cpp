/*
 * Checks how the server answers unauthorized, invalid and rate-limited requests over HTTP, and
 * each test runs against both the SQLite and Postgres stores. Each test makes accounts through the
 * shared fixture, drives the server with request and post, and moves the server clock with
 * advanceClock to expire tokens or end rate-limit windows. The first test replays a table of
 * forbidden requests, then loads the match to show that none of them changed it. The others cover
 * names and passwords, signing out, a token deleted through a second store on the same database,
 * and sign-in limits counted per account, per address and per IPv6 network.
 */
#include "server/accounts/PasswordHasher.h"
#include "server/accounts/SessionCache.h"
#include "server/store/StoreFactory.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::matchd {
namespace {

using kit::MatchJson;

class MatchServerAccessTest : public MatchServerTest {};

TEST_P(MatchServerAccessTest, ForbiddenActsGetTheirStatusAndChangeNothing) {
    auto staleSession = createAccount("alice");
    createAccount("bob");
    createAccount("carol");
    // Moving the clock past the token lifetime expires alice's first token, and everyone then
    // signs in again, so the cases below hold live tokens beside the expired one.
    advanceClock(kTokenLifetime + 1);
    const std::string expiredToken = staleSession.token;
    // Gives an empty Player when the session answer doesn't parse, so a failed sign-in shows up as
    // failed expectations and not as a dereference of an empty session.
    auto signIn = [&](const std::string& name) {
        auto session = MatchJson::fromJson<kit::AccountSession>(
            post("/v1/sessions", {}, kit::Dictionary{{"name", name}, {"password", "password1"}}).body);
        EXPECT_TRUE(session);
        return session ? Player{session->player.playerID, session->token} : Player{};
    };
    const auto alice = signIn("alice"), bob = signIn("bob"), carol = signIn("carol");
    const auto match = startedMatch(alice, bob);
    ASSERT_FALSE(match.matchID.empty());
    const auto path = "/v1/matches/" + match.matchID;
    auto stale = match;
    // One version behind the server's copy, so ending a turn with it is a conflict (409, code 8)
    // even for the player whose turn it is.
    stale.version -= 1;
    // Alice ending her turn toward bob with three bytes of data; it is shared by the cases that
    // must be refused for who sends it or where, not for what it holds.
    const std::string endTurn = MatchJson::write(endTurnBody(match, bob.id, {1, 2, 3}));

    // Each case pairs the HTTP status with the code the answer must carry in error.code.
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::string token;
        std::string body;
        int status;
        int code;
    };
    // The over-size body carries kMaximumBodyBytes bytes of data and is refused with 413, while a
    // body that fits but holds one byte over the match data limit is refused with 403 and code 9.
    const std::vector<Case> cases{
        {"no token", "POST", path + "/end-turn", "", endTurn, 401, 3},
        {"wrong token", "POST", path + "/end-turn", std::string(64, 'a'), endTurn, 401, 3},
        {"expired token", "POST", path + "/end-turn", expiredToken, endTurn, 401, 3},
        {"expired token reads", "GET", path, expiredToken, "", 401, 3},
        {"another player's match", "POST", path + "/end-turn", carol.token, endTurn, 403, 6},
        {"another player reads", "GET", path, carol.token, "", 403, 6},
        {"another player reads the data", "GET", path + "/data", carol.token, "", 403, 6},
        {"out of turn", "POST", path + "/end-turn", bob.token, endTurn, 409, 7},
        {"stale version", "POST", path + "/end-turn", alice.token,
         MatchJson::write(endTurnBody(stale, bob.id, {1})), 409, 8},
        {"over-size body", "POST", path + "/end-turn", alice.token,
         MatchJson::write(endTurnBody(match, bob.id, std::vector<std::uint8_t>(kMaximumBodyBytes, 7))), 413,
         10},
        {"match data over its limit", "POST", path + "/save", alice.token,
         MatchJson::write(endTurnBody(match, bob.id, std::vector<std::uint8_t>(kMatchDataLimit + 1, 7))), 403,
         9},
        {"malformed JSON", "POST", path + "/end-turn", alice.token, R"({"match": {"matchID": )", 400, 1},
        {"a field of the wrong type", "POST", path + "/end-turn", alice.token, R"({"match": 5})", 400, 1},
        {"no time-out", "POST", path + "/end-turn", alice.token,
         MatchJson::write(kit::Dictionary{{"match", MatchJson::toJson(match)},
                                          {"next", kit::Array{}},
                                          {"data", MatchJson::dataToJson({})}}),
         400, 10},
        {"an outcome out of range", "POST", path + "/quit-out-of-turn", bob.token,
         MatchJson::write(kit::Dictionary{{"match", MatchJson::toJson(match)}, {"outcome", 9}}), 400, 10},
        {"another match than the path's", "POST", "/v1/matches/other/end-turn", alice.token, endTurn, 400,
         10},
        {"unknown match", "GET", "/v1/matches/nothing-here", alice.token, "", 404, 5},
        {"removing an unfinished match", "DELETE", path, alice.token, "", 403, 10},
    };
    // Every case must be refused, so none of them changes the match that the later cases use.
    for (const auto& c : cases) {
        auto answer = request(c.method, c.path, c.token, c.body);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body["error"]["code"].asInt(), c.code)
            << c.name << ": " << answer.body.debugDescription();
    }

    // An unchanged version, turn and participant list, with the data still empty, shows that no
    // refused request wrote anything.
    const auto after = loadMatch(alice, match.matchID);
    EXPECT_EQ(after.version, match.version);
    EXPECT_EQ(after.currentParticipantIndex, match.currentParticipantIndex);
    EXPECT_EQ(after.participants, match.participants);
    EXPECT_TRUE(after.matchData.empty());
}

TEST_P(MatchServerAccessTest, AccountsTakeAFreeNameAndAPasswordOfEightBytes) {
    createAccount("alice");
    struct Case {
        const char* name;
        std::string password;
        int status;
    };
    // ALICE clashes with alice, so names are matched without regard to case. The five-byte
    // password, the leading space, the empty name and the control byte are each refused as bad
    // input.
    for (const auto& c : std::vector<Case>{{"ALICE", "password1", 409},
                                           {"bob", "short", 400},
                                           {" bob", "password1", 400},
                                           {"", "password1", 400},
                                           {"b\x01ob", "password1", 400}}) {
        auto answer = post("/v1/accounts", {}, kit::Dictionary{{"name", c.name}, {"password", c.password}});
        EXPECT_EQ(answer.status, c.status) << c.name;
    }
}

TEST_P(MatchServerAccessTest, SigningOutEndsTheTokenAndOnlyThatOne) {
    auto first = createAccount("alice");
    // Signing in as Alice reaches the same player and gives a second token, distinct from the
    // first.
    auto second = post("/v1/sessions", {}, kit::Dictionary{{"name", "Alice"}, {"password", "password1"}});
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.body["player"]["playerID"].asString(), first.id);
    EXPECT_NE(second.body["token"].asString(), first.token);

    EXPECT_EQ(request("GET", "/v1/me", first.token).status, 200);
    // Deleting the session ends only the token that sent the request; the second one still reads
    // /v1/me.
    EXPECT_EQ(request("DELETE", "/v1/sessions", first.token).status, 204);
    EXPECT_EQ(request("GET", "/v1/me", first.token).status, 401);
    auto me = request("GET", "/v1/me", second.body["token"].asString());
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body["player"]["alias"].asString(), "alice");
    // The Authorization scheme is also accepted in lower case.
    const auto lowerCaseScheme = "bearer " + second.body["token"].asString();
    EXPECT_EQ(request("GET", "/v1/me", {}, std::nullopt, 10, {{"Authorization", lowerCaseScheme}}).status,
              200);
}

TEST_P(MatchServerAccessTest, ATokenSignedOutOnAnotherServerEndsHereWithinTheRecheckTime) {
    const auto alice = createAccount("alice");
    EXPECT_EQ(request("GET", "/v1/me", alice.token).status, 200);
    // Another server on the same database signs alice out.
    auto other = StoreFactory::open(databaseAddress());
    // The second store deletes the token's digest directly, so this server gets no word of it.
    // Moving the clock by the session cache's recheck time makes it look again and answer 401.
    ASSERT_TRUE(other) << other.error().message;
    ASSERT_TRUE(other->accounts->deleteToken(PasswordHasher::tokenDigest(alice.token)));
    advanceClock(SessionCache::kRecheckSeconds);
    EXPECT_EQ(request("GET", "/v1/me", alice.token).status, 401);
}

TEST_P(MatchServerAccessTest, SignInsAreLimitedPerAccountAndPerAddress) {
    createAccount("alice");
    createAccount("bob");
    auto signIn = [&](const std::string& name, const std::string& password) {
        return post("/v1/sessions", {}, kit::Dictionary{{"name", name}, {"password", password}});
    };
    // After three wrong passwords, alice's account is held: the right password gets 429 with a
    // positive Retry-After, while bob, from the same address, still signs in.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(signIn("alice", "guess-" + std::to_string(i)).status, 401);
    // Even the right password waits now.
    auto held = signIn("alice", "password1");
    EXPECT_EQ(held.status, 429);
    EXPECT_GT(std::stoi(held.retryAfter), 0);
    EXPECT_EQ(signIn("bob", "password1").status, 200);

    // Two failures for unknown names bring this address to five failures in all, which holds every
    // account signed in from it.
    for (const char* name : {"nobody1", "nobody2"})
        EXPECT_EQ(signIn(name, "password1").status, 401);
    // Five failures from this address in all: every account waits.
    EXPECT_EQ(signIn("bob", "password1").status, 429);
    // Behind a proxy on this machine, each player's own address counts.
    const auto credentials = MatchJson::write(kit::Dictionary{{"name", "bob"}, {"password", "password1"}});
    // With a proxy on this machine, the forwarded address is the one counted, not loopback, so bob
    // signs in from a fresh one.
    EXPECT_EQ(
        request("POST", "/v1/sessions", {}, credentials, 10, {{"X-Forwarded-For", "198.51.100.7"}}).status,
        200);

    // 301 seconds passes both windows, and alice signs in again.
    advanceClock(301);
    EXPECT_EQ(signIn("alice", "password1").status, 200);
}

// Ten addresses guess alice's password until her account's hourly limit is full.
TEST_P(MatchServerAccessTest, GuessesFromManyAddressesNeverRefuseTheOwnersRightPassword) {
    createAccount("alice");
    auto signInFrom = [&](const std::string& address, const std::string& password) {
        const auto credentials = MatchJson::write(kit::Dictionary{{"name", "alice"}, {"password", password}});
        return request("POST", "/v1/sessions", {}, credentials, 10, {{"X-Forwarded-For", address}});
    };
    EXPECT_EQ(signInFrom("203.0.113.200", "password1").status, 200);
    // Ten addresses guess three times each, and every guess is refused with 401 without locking
    // the owner out.
    for (int address = 0; address < 10; ++address)
        for (int guess = 0; guess < 3; ++guess)
            EXPECT_EQ(signInFrom("198.51.100." + std::to_string(address), "guess" + std::to_string(guess)).status,
                      401);
    // Both the address that signed in earlier and one never seen before still get in with the
    // right password.
    for (const char* owner : {"203.0.113.200", "203.0.113.201"})
        EXPECT_EQ(signInFrom(owner, "password1").status, 200) << "the owner at " << owner << " is locked out";
    // Once their own window is over, the guessers still wait for the account's.
    advanceClock(301);
    auto guesser = signInFrom("198.51.100.3", "guess9");
    // The guesser's own address window is over, but it still waits more than 3000 seconds because
    // of the account's hourly limit.
    EXPECT_EQ(guesser.status, 429);
    EXPECT_GT(std::stoi(guesser.retryAfter), 3000);
    // A fresh address is checked, once: a wrong guess from it then waits too.
    EXPECT_EQ(signInFrom("198.51.100.77", "guess9").status, 401);
    EXPECT_EQ(signInFrom("198.51.100.77", "password1").status, 429);
    EXPECT_EQ(signInFrom("203.0.113.202", "password1").status, 200);
}

TEST_P(MatchServerAccessTest, AddressesOfOneIPv6NetworkShareTheLimitsOfOneAddress) {
    auto signInFrom = [&](const std::string& address, const std::string& name) {
        const auto credentials = MatchJson::write(kit::Dictionary{{"name", name}, {"password", "password1"}});
        return request("POST", "/v1/sessions", {}, credentials, 10, {{"X-Forwarded-For", address}});
    };
    // Five failures from addresses that share their first four groups count as one address, so a
    // new address in that network waits, while 2001:db8:1:3::1, outside it, is still checked.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(signInFrom("2001:db8:1:2::" + std::to_string(i), "nobody" + std::to_string(i)).status, 401);
    EXPECT_EQ(signInFrom("2001:db8:1:2:ffff::99", "nobody9").status, 429) << "a fresh address of the network";
    EXPECT_EQ(signInFrom("2001:db8:1:3::1", "nobody9").status, 401);
}

// Runs every test above once per store kind, each run named by storeKindName.
INSTANTIATE_TEST_SUITE_P(Stores, MatchServerAccessTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

} // namespace
} // namespace velmora::matchd
