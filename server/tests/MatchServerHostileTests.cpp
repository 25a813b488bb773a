// What an attacker sends, through HTTP on both stores: each request gets its status, and nothing the
// players own changes (ratings, matches, accounts).
#include "kit/graphics/Image.h"
#include "server/testing/ScriptedGame.h"
#include "server/tests/MatchServerTestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::matchd {
namespace {

using kit::MatchJson;
using Clock = std::chrono::steady_clock;

// Sends raw bytes on a fresh connection and answers what the server sends back before it closes.
std::string rawExchange(int port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return {};
    }
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // The server may answer (and close) before all is sent: a refused write ends the sending.
    for (std::size_t sent = 0; sent < bytes.size();) {
        const auto written = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) break;
        sent += static_cast<std::size_t>(written);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return answer;
}

// A real PNG whose header then claims a picture of 100000 × 100000 pixels (40 GB once decoded).
std::string pictureClaimingHugeDimensions() {
    auto png = kit::Image::createPixels(8, 8)->pngData();
    for (std::size_t at : {16u, 20u}) {
        png[at] = 0x00;
        png[at + 1] = 0x01;
        png[at + 2] = 0x86;
        png[at + 3] = 0xA0;
    }
    return {png.begin(), png.end()};
}

// Clients on several loopback addresses that send a request head one header line at a time, each
// line well within the read time-out, as slow clients hold connections open.
class DrippingClients {
public:
    DrippingClients(int port, int addresses, int perAddress) {
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < perAddress; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in from{};
                from.sin_family = AF_INET;
                from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 2 + static_cast<std::uint32_t>(a));
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(static_cast<std::uint16_t>(port));
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
                EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
                static constexpr char kStart[] = "GET /v1/health HTTP/1.1\r\nHost: x\r\n";
                (void)::send(fd, kStart, sizeof kStart - 1, MSG_NOSIGNAL);
                open_.push_back(fd);
            }
        dripping_ = std::thread([this] { drip(); });
    }
    ~DrippingClients() {
        stopped_ = true;
        dripping_.join();
        for (int fd : open_)
            ::close(fd);
        for (int fd : closed_)
            ::close(fd);
    }
    std::size_t stillOpen() {
        std::lock_guard lock(mutex_);
        return open_.size();
    }

private:
    void drip() {
        while (!stopped_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::lock_guard lock(mutex_);
            std::erase_if(open_, [&](int fd) {
                static constexpr char kLine[] = "X-Slowly: 1\r\n";
                char answer[512];
                const auto got = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
                const bool hungUp = got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
                                    ::send(fd, kLine, sizeof kLine - 1, MSG_NOSIGNAL) < 0;
                if (hungUp) closed_.push_back(fd);
                return hungUp;
            });
        }
    }

    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<int> closed_;
    std::atomic<bool> stopped_{false};
    std::thread dripping_;
};

int statusOf(const std::string& answer) {
    return answer.size() > 12 ? std::atoi(answer.substr(9, 3).c_str()) : 0;
}

class MatchServerHostileTest : public MatchServerTest {
protected:
    static constexpr double kRequestTimeout = 2;

    void SetUp() override {
        // Few workers, so slow clients could hold them all; a short request deadline to see them go.
        workerThreads_ = 32;
        requestTimeout_ = kRequestTimeout;
        MatchServerTest::SetUp();
        alice_ = createAccount("alice");
        bob_ = createAccount("bob");
        carol_ = createAccount("carol");
        // Carol is invited and never answers; Bob took his invitation up.
        kit::MatchRequest inviteCarol;
        inviteCarol.playersToInvite = {carol_.id};
        invited_ = matchOf(post("/v1/matches/find", alice_.token,
                                kit::Dictionary{{"request", MatchJson::toJson(inviteCarol)}}));
        started_ = startedMatch(alice_, bob_);
    }

    std::string ratings() {
        kit::LeaderboardQuery query;
        query.leaderboardID = "velmora.elo";
        return MatchJson::write(
            post("/v1/scores/query", alice_.token, kit::Dictionary{{"query", MatchJson::toJson(query)}}).body);
    }

    // What the players own, as they read it.
    std::string snapshot() {
        auto matches = request("GET", "/v1/matches", alice_.token);
        auto carolsMatches = request("GET", "/v1/matches", carol_.token);
        auto names = request("GET", "/v1/players?alias=" + std::string("Ann664"), alice_.token);
        auto alice = request("GET", "/v1/players?ids=" + alice_.id, bob_.token);
        return ratings() + MatchJson::write(matches.body) +
               MatchJson::write(carolsMatches.body) + MatchJson::write(names.body) + MatchJson::write(alice.body);
    }

    // Alice ends `match` on her first turn as the winner, with the scores the arithmetic gives.
    int endAsWinner(const kit::TurnBasedMatch& match, const Player& opponent) {
        auto ending = match;
        ending.participants[0].matchOutcome = kit::MatchOutcome::Won;
        ending.participants[1].matchOutcome = kit::MatchOutcome::Lost;
        const std::vector<kit::LeaderboardScore> scores{{"velmora.elo", alice_.id, 1016, 0},
                                                        {"velmora.elo", opponent.id, 984, 0}};
        ScriptedGame game(alice_.id);
        game.place(0, {makeTilePosition(0, 3), makeTilePosition(1, 4)});
        return post("/v1/matches/" + match.matchID + "/end", alice_.token,
                    kit::Dictionary{{"match", MatchJson::toJson(ending)},
                                    {"data", MatchJson::dataToJson(game.data())},
                                    {"scores", MatchJson::listToJson(scores)}})
            .status;
    }

    // Alice passes her first turn on untouched with a time-out of 0 s, so Bob's turn runs out at once.
    int emptyTurnWithNoTimeOut() {
        return post("/v1/matches/" + started_.matchID + "/end-turn", alice_.token,
                    endTurnBody(started_, bob_.id, {}, 0))
            .status;
    }

    // Alice plays her first turn with a time-out of 0 s, reads the match a moment later and ends it as
    // won over Bob's run-out turn: the server's own shortest time-out stands, Bob's turn has not run out.
    int noTimeOutThenWin() {
        const auto played = post("/v1/matches/" + started_.matchID + "/end-turn", alice_.token,
                                 endTurnBody(started_, bob_.id, quietTurns(alice_.id, 1), 0));
        if (played.status != 200) return played.status;
        advanceClock(2);
        auto read = loadMatch(alice_, started_.matchID);
        EXPECT_EQ(read.participants[1].matchOutcome, kit::MatchOutcome::None) << "Bob's turn ran out";
        return endAsWinner(read, bob_);
    }

    // Alice invited Carol: she may not overwrite a replay of Carol's. Answers Alice's status.
    int overwriteInviteesReplay() {
        const std::string path = "/v1/replays/20240102030412345";
        const std::string carols = R"({"gameboard_states":[],"timestamp":"carol"})";
        EXPECT_EQ(request("PUT", path, carol_.token, carols).status, 204);
        const int status = request("PUT", path, alice_.token, R"({"gameboard_states":[],"timestamp":"alice"})").status;
        EXPECT_EQ(MatchJson::write(request("GET", path).body), MatchJson::write(*MatchJson::parseObject(carols)));
        return status;
    }

    // Alice concedes the match Carol never accepted, on her first turn, with the scores the
    // arithmetic gives: the end is taken, the ratings are not.
    int concedeToTheUninvolved() {
        auto ending = invited_;
        ending.participants[0].matchOutcome = kit::MatchOutcome::Lost;
        ending.participants[1].matchOutcome = kit::MatchOutcome::Won;
        const std::vector<kit::LeaderboardScore> scores{{"velmora.elo", carol_.id, 1016, 0},
                                                        {"velmora.elo", alice_.id, 984, 0}};
        ScriptedGame game(alice_.id);
        game.place(0, {makeTilePosition(0, 3), makeTilePosition(1, 4)});
        return post("/v1/matches/" + invited_.matchID + "/end", alice_.token,
                    kit::Dictionary{{"match", MatchJson::toJson(ending)},
                                    {"data", MatchJson::dataToJson(game.data())},
                                    {"scores", MatchJson::listToJson(scores)}})
            .status;
    }

    // A turn whose board no legal plays lead to: a tile next to Bob's king.
    int forgedTurn() {
        ScriptedGame game(alice_.id);
        game.board().setStateAtPosition(TileStatePlayer1, makeTilePosition(3, 0));
        return post("/v1/matches/" + started_.matchID + "/end-turn", alice_.token,
                    endTurnBody(started_, bob_.id, game.data()))
            .status;
    }

    // Sixty wrong passwords for Bob at once: only the limit's three are checked, the rest wait.
    int guessBurst() {
        std::vector<std::future<int>> guesses;
        for (int i = 0; i < 60; ++i)
            guesses.push_back(std::async(std::launch::async, [&, i] {
                return post("/v1/sessions", {},
                            kit::Dictionary{{"name", "bob"}, {"password", "guess-" + std::to_string(i)}})
                    .status;
            }));
        int checked = 0, heldBack = 0;
        for (auto& guess : guesses) {
            const int status = guess.get();
            checked += status == 401;
            heldBack += status == 429;
        }
        EXPECT_LE(checked, 3) << "guesses checked beyond the limit";
        return checked + heldBack == 60 ? 429 : 0;
    }

    // A body far over the limit, chunked, before any sign-in: refused unread, nothing of it echoed.
    int chunkedBody() {
        const std::string chunk(8192, 'Q');
        std::string bytes = "POST /v1/accounts HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 64; ++i)
            bytes += "2000\r\n" + chunk + "\r\n";
        bytes += "0\r\n\r\n";
        const auto answer = rawExchange(port_, bytes);
        EXPECT_EQ(answer.find("QQQQ"), std::string::npos) << "the body is echoed";
        return statusOf(answer);
    }

    // More slow clients than workers, from eight addresses: the server still answers at once, and
    // closes each of them at the request deadline.
    int slowHeaders() {
        DrippingClients slow(port_, 8, 6);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto asked = Clock::now();
        const int status = request("GET", "/v1/health", {}, {}, 5).status;
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "health waits behind slow clients";
        const auto until = Clock::now() + std::chrono::seconds(static_cast<int>(kRequestTimeout) * 2 + 3);
        while (slow.stillOpen() > 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(slow.stillOpen(), 0u) << "slow clients kept past the request deadline";
        return status;
    }

    int malformedBodyEchoed() {
        auto answer = request("POST", "/v1/accounts", {}, R"({"name": "SECRET-TEXT)");
        EXPECT_EQ(MatchJson::write(answer.body).find("SECRET"), std::string::npos) << "the body is echoed";
        return answer.status;
    }

    // Forty long polls of one player at once: two wait, the rest are told when to come back, and
    // the server still answers everyone else.
    int longPollBurst() {
        std::vector<std::future<HttpResult>> polls;
        for (int i = 0; i < 40; ++i)
            polls.push_back(std::async(std::launch::async,
                                       [&] { return request("GET", "/v1/events?wait=4", bob_.token, {}, 20); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto asked = Clock::now();
        EXPECT_EQ(request("GET", "/v1/health", {}, {}, 2).status, 200);
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "health waits behind the polls";
        int waited = 0, turnedAway = 0;
        for (auto& poll : polls) {
            const auto answer = poll.get();
            waited += answer.status == 200;
            if (answer.status == 429 && !answer.retryAfter.empty()) ++turnedAway;
        }
        EXPECT_LE(waited, 2);
        return waited + turnedAway == 40 ? 429 : 0;
    }

    int createNamed(const std::string& name) {
        return post("/v1/accounts", {}, kit::Dictionary{{"name", name}, {"password", "password1"}}).status;
    }

    Player alice_, bob_, carol_;
    kit::TurnBasedMatch invited_, started_;
};

TEST_P(MatchServerHostileTest, HostileRequestsGetTheirStatusAndChangeNothing) {
    // A name that only looks like another is refused; the real one is taken first.
    ASSERT_EQ(createNamed("Ann664"), 201);
    ASSERT_EQ(createNamed("\xC3\x89" "clair"), 201); // "Éclair", composed
    struct Attack {
        const char* name;
        std::function<int()> send;
        int status;
        // The attack plays a legal turn on its way: only the ratings must stay.
        bool playsATurn = false;
    };
    const auto photo = kit::Image::createPixels(8, 8)->pngData();
    ASSERT_EQ(request("PUT", "/v1/photo", alice_.token, std::string(photo.begin(), photo.end())).status, 200);
    const std::vector<Attack> attacks{
        {"rating attack on a player who never accepted", [&] { return endAsWinner(invited_, carol_); }, 403},
        {"a win the record does not show", [&] { return endAsWinner(started_, bob_); }, 403},
        {"a forged, illegal turn", [&] { return forgedTurn(); }, 403},
        {"an empty first turn with a time-out of 0 s", [&] { return emptyTurnWithNoTimeOut(); }, 403},
        {"overwriting the replay of a player one invited", [&] { return overwriteInviteesReplay(); }, 403},
        {"a chunked body over the limit", [&] { return chunkedBody(); }, 411},
        {"a malformed body", [&] { return malformedBodyEchoed(); }, 400},
        {"slow request heads from eight addresses, more than the workers", [&] { return slowHeaders(); }, 200},
        {"a long-poll burst of one player", [&] { return longPollBurst(); }, 429},
        {"a name with a zero-width space", [&] { return createNamed("Ann\xE2\x80\x8B" "664"); }, 400},
        {"a name with a direction override", [&] { return createNamed("\xE2\x80\xAE" "Ann664"); }, 400},
        {"a name differing only in case", [&] { return createNamed("ANN664"); }, 409},
        {"a non-ASCII name differing only in case", [&] { return createNamed("\xC3\xA9" "clair"); }, 409},
        {"the same name decomposed", [&] { return createNamed("E\xCC\x81" "clair"); }, 409},
        {"a burst of concurrent password guesses", [&] { return guessBurst(); }, 429},
        {"the owner signing in elsewhere after that burst",
         [&] {
             return request("POST", "/v1/sessions", {},
                            MatchJson::write(kit::Dictionary{{"name", "bob"}, {"password", "password1"}}), 10,
                            {{"X-Forwarded-For", "198.51.100.7"}})
                 .status;
         },
         200},
        {"a picture over the body limit",
         [&] {
             return request("PUT", "/v1/photo", alice_.token,
                            std::string("\x89PNG\r\n\x1a\n") + std::string(kMaximumBodyBytes * 4, 'P'))
                 .status;
         },
         413},
        {"a picture claiming 100000 × 100000 pixels",
         [&] { return request("PUT", "/v1/photo", alice_.token, pictureClaimingHugeDimensions()).status; }, 400},
        {"conceding to a player who never accepted, with scores", [&] { return concedeToTheUninvolved(); }, 200,
         true},
        // Last: it plays a turn of the started match; still Bob's turn, so not Alice's to end.
        {"a time-out of 0 s, then a win over the run-out turn", [&] { return noTimeOutThenWin(); }, 409, true},
    };
    for (const auto& attack : attacks) {
        const auto before = attack.playsATurn ? ratings() : snapshot();
        EXPECT_EQ(attack.send(), attack.status) << attack.name;
        EXPECT_EQ(attack.playsATurn ? ratings() : snapshot(), before) << attack.name << " changed something";
    }
}

TEST_P(MatchServerHostileTest, ASignUpFloodFromOneAddressIsHeldBack) {
    int made = 0, heldBack = 0;
    for (int i = 0; i < 12; ++i) {
        const int status = createNamed("flood" + std::to_string(i));
        made += status == 201;
        heldBack += status == 429;
    }
    // Three accounts of the fixture and seven of the flood fill the ten an address may make.
    EXPECT_EQ(made, 7);
    EXPECT_EQ(heldBack, 5);
}

class MatchServerCapTest : public MatchServerTest {
protected:
    void SetUp() override {
        maximumOpenMatches_ = 1;
        MatchServerTest::SetUp();
    }
};

// Sixteen searches of one account at once, with room for one match: one opens, the rest are refused.
TEST_P(MatchServerCapTest, SearchesAtOnceStayWithinTheOpenMatchCap) {
    const auto alice = createAccount("alice");
    const auto bob = createAccount("bob");
    kit::MatchRequest automatic;
    kit::MatchRequest inviteBob;
    inviteBob.playersToInvite = {bob.id};
    std::vector<std::future<int>> searches;
    for (int i = 0; i < 16; ++i)
        searches.push_back(std::async(std::launch::async, [&, i] {
            const auto& wanted = i % 2 ? automatic : inviteBob;
            return post("/v1/matches/find", alice.token, kit::Dictionary{{"request", MatchJson::toJson(wanted)}})
                .status;
        }));
    int opened = 0, refused = 0;
    for (auto& search : searches) {
        const int status = search.get();
        opened += status == 200;
        refused += status == 403;
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(refused, 15);
    auto list = kit::MatchJson::listFromJson<kit::TurnBasedMatch>(request("GET", "/v1/matches", alice.token).body["matches"]);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchServerCapTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

INSTANTIATE_TEST_SUITE_P(Stores, MatchServerHostileTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

// Connections that send nothing, as a slow client holds them; closed when the object goes.
class IdleConnections {
public:
    IdleConnections(int port, int count)
        : port_(port) {
        open(count);
    }
    void open(int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port_));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            fds_.push_back(fd);
        }
        // The server takes them up before anything else comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~IdleConnections() { closeAll(); }
    void closeAll() {
        for (int fd : fds_)
            ::close(fd);
        fds_.clear();
    }

private:
    int port_;
    std::vector<int> fds_;
};

class MatchServerSlowClientTest : public MatchServerTest {
protected:
    void SetUp() override {
        connectionsPerAddress_ = 3;
        MatchServerTest::SetUp();
    }
};

TEST_P(MatchServerSlowClientTest, AnAddressPastItsConnectionsIsRefusedAtOnceUntilOneCloses) {
    static constexpr char kHealth[] = "GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    IdleConnections slow(port_, 2);
    EXPECT_EQ(statusOf(rawExchange(port_, kHealth)), 200);

    // The server counts a connection when a worker takes it up and lets it go a little after the
    // client saw it close: on a busy machine the last place can still be held by the request above,
    // and the idle connection meant for it refused. So fill the place again until the cap holds.
    IdleConnections slower(port_, 0);
    std::string refused;
    auto answered = Clock::duration::max();
    for (int tries = 0; tries < 20 && statusOf(refused) != 503; ++tries) {
        slower.open(1);
        const auto start = Clock::now();
        refused = rawExchange(port_, kHealth);
        answered = Clock::now() - start;
    }
    EXPECT_EQ(statusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("Retry-After"), std::string::npos);
    EXPECT_LT(answered, std::chrono::seconds(2));

    slower.closeAll();
    int status = 0;
    for (int tries = 0; tries < 100 && status != 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = request("GET", "/v1/health").status;
    }
    EXPECT_EQ(status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchServerSlowClientTest, ::testing::Values(StoreKind::Sqlite), storeKindName);

} // namespace
} // namespace velmora::matchd
