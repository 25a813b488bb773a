#include "server/routes/EventRoutes.h"
#include "server/store/EventHub.h"
#include "server/store/StoreFactory.h"
#include "server/tests/MatchServerTestSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::matchd {
namespace {

using kit::MatchJson;
using Clock = std::chrono::steady_clock;

class MatchServerEventTest : public MatchServerTest {};

TEST_P(MatchServerEventTest, ALongPollWakesWhenAnEventForItsPlayerIsAdded) {
    const auto alice = createAccount("alice"), bob = createAccount("bob"), carol = createAccount("carol");
    const auto match = startedMatch(alice, bob);
    events(alice, 0); // the acceptance

    auto carolPoll = std::async(std::launch::async, [&] { return events(carol, 2); });
    auto bobPoll = std::async(std::launch::async, [&] { return events(bob, 20); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(
        post("/v1/matches/" + match.matchID + "/end-turn", alice.token, endTurnBody(match, bob.id, quietTurns(alice.id, 1)))
            .status,
        200);
    const auto posted = Clock::now();

    auto woken = bobPoll.get();
    // Woken by the turn's signal, not by the server's own recheck (a signal to the wrong player
    // still answers, at the recheck: well over a second after the turn on a quick machine).
    EXPECT_LT(Clock::now() - posted, std::chrono::duration<double>(EventRoutes::kRecheckInterval / 2));
    ASSERT_EQ(woken.size(), 1u);
    EXPECT_EQ(woken[0].kind, matchservice::MatchEventKind::Turn);
    EXPECT_EQ(woken[0].matchID, match.matchID);
    EXPECT_TRUE(woken[0].becameActive);
    // Taken out: the next poll has nothing.
    EXPECT_TRUE(events(bob, 0).empty());
    // Somebody else's event wakes nobody else.
    EXPECT_TRUE(carolPoll.get().empty());
}

// A poll that follows a look at once need not look again, but only while nothing was added since:
// an event written here is found at once, one written by another server within the recheck.
TEST_P(MatchServerEventTest, APollRightAfterALookStillFindsWhatWasAddedSince) {
    const auto alice = createAccount("alice"), bob = createAccount("bob");
    const auto match = startedMatch(alice, bob);
    events(alice, 0);
    EXPECT_TRUE(events(bob, 0).empty());
    ASSERT_EQ(
        post("/v1/matches/" + match.matchID + "/end-turn", alice.token, endTurnBody(match, bob.id, quietTurns(alice.id, 1)))
            .status,
        200);
    EXPECT_EQ(events(bob, 0).size(), 1u);

    // Another server on the same database adds bob an event, which signals nobody here.
    auto other = StoreFactory::open(databaseAddress());
    ASSERT_TRUE(other) << other.error().message;
    const matchservice::MatchEvent ended{bob.id, matchservice::MatchEventKind::Ended, match.matchID, false};
    ASSERT_TRUE(other->matches->write([&](matchservice::WriteScope& scope) { return scope.addEvent(ended); }));
    const auto asked = Clock::now();
    const auto found = events(bob, 10);
    EXPECT_EQ(found, std::vector<matchservice::MatchEvent>{ended});
    EXPECT_LT(Clock::now() - asked, std::chrono::duration<double>(EventRoutes::kRecheckInterval + 1));
}

TEST_P(MatchServerEventTest, ALongPollWithNothingAnswersEmptyWhenItsWaitRunsOut) {
    const auto alice = createAccount("alice");
    const auto started = Clock::now();
    EXPECT_TRUE(events(alice, 1).empty());
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_LT(waited, std::chrono::seconds(8));
    EXPECT_EQ(request("GET", "/v1/events?wait=soon", alice.token).status, 400);
}

TEST_P(MatchServerEventTest, TheSweepPassesOnATurnLeftToRunOut) {
    // A server whose shortest turn time-out is a minute, so the sweep has a turn to pass on before
    // the sign-ins expire.
    stopServer();
    minimumTurnTimeout_ = 60;
    start(0.1);
    const auto alice = createAccount("alice"), bob = createAccount("bob");
    const auto match = startedMatch(alice, bob);
    ASSERT_EQ(
        post("/v1/matches/" + match.matchID + "/end-turn", alice.token, endTurnBody(match, bob.id, quietTurns(alice.id, 1), 30))
            .status,
        200);
    events(alice, 0);

    // Nobody reads the match: only the sweep can see bob's turn run out.
    advanceClock(61);
    auto passed = events(alice, 10);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].kind, matchservice::MatchEventKind::Turn);
    EXPECT_TRUE(passed[0].becameActive);

    const auto after = loadMatch(alice, match.matchID);
    EXPECT_EQ(after.currentParticipantIndex, std::optional<std::size_t>(0));
    EXPECT_EQ(after.participants[1].matchOutcome, kit::MatchOutcome::TimeExpired);
}

// Every player who ever got an event would otherwise stay in the hub: idle ones go, waiting ones stay
// and still hear their signal.
TEST(EventHub, DropsThePlayersNobodyWaitsForOnceIdle) {
    EventHub hub(std::chrono::steady_clock::duration::zero());
    const auto seen = hub.generation("waiting");
    std::thread waiter([&] { hub.waitForSignal("waiting", seen, std::chrono::steady_clock::now() + std::chrono::seconds(20)); });
    while (hub.size() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 1000; ++i)
        hub.signal("player" + std::to_string(i));
    EXPECT_LE(hub.size(), 2u) << "idle players kept";
    const auto asked = std::chrono::steady_clock::now();
    hub.signal("waiting");
    waiter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5)) << "the waiting player was dropped";
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchServerEventTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

// Every test client comes from one address, as players behind one home network do.
class MatchServerSharedAddressTest : public MatchServerTest {
protected:
    void SetUp() override {
        waitsPerAddress_ = 4;
        MatchServerTest::SetUp();
    }
};

// Two accounts of one player fill the address's waits: another player still gets a wait, in place of
// the oldest wait of an account holding the most, and the address's waits stay at their cap.
TEST_P(MatchServerSharedAddressTest, APlayerWithNoWaitGetsOneAtAnAddressFilledByOtherAccounts) {
    const auto first = createAccount("mallory1"), second = createAccount("mallory2"), alice = createAccount("alice");
    auto poll = [&](const Player& player, double wait) {
        return std::async(std::launch::async, [this, token = player.token, wait] {
            return request("GET", "/v1/events?wait=" + std::to_string(wait), token, {}, wait + 10);
        });
    };
    std::vector<std::future<HttpResult>> held;
    for (const auto* account : {&first, &first, &second, &second})
        held.push_back(poll(*account, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    auto alicePoll = poll(alice, 2);
    // The cut wait is woken at once, not at the server's recheck.
    const auto until = Clock::now() + std::chrono::duration<double>(EventRoutes::kRecheckInterval / 2);
    auto answered = [&] {
        return std::ranges::count_if(
            held, [](auto& wait) { return wait.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    };
    while (answered() == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(answered(), 1) << "no wait answered at once to make room for alice";
    auto cut = std::ranges::find_if(
        held, [](auto& wait) { return wait.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const auto early = cut->get();
    EXPECT_EQ(early.status, 200);
    EXPECT_EQ(early.body["events"].asArray().size(), 0u) << "answered as a wait that ran out";

    // Still full: neither the accounts nor alice's second poll get another wait.
    for (const auto* account : {&first, &second, &alice})
        EXPECT_EQ(request("GET", "/v1/events?wait=1", account->token).status, 429);
    EXPECT_EQ(alicePoll.get().status, 200) << "alice shut out by another player's accounts";
}

// Sends a long poll on a connection of its own and leaves it waiting: the connection, -1 when none.
int sendHeldPoll(int port, const std::string& token) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string poll = "GET /v1/events?wait=30 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                             token + "\r\n\r\n";
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, poll.data(), poll.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(poll.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A client that hangs up in the middle of its wait frees its place well before the wait would run
// out: the player waits again at once rather than being turned away for half a minute.
TEST_P(MatchServerEventTest, AWaitWhoseClientHungUpFreesItsPlace) {
    const auto alice = createAccount("alice");
    std::vector<int> held;
    for (int i = 0; i < 2; ++i) held.push_back(sendHeldPoll(port_, alice.token));
    // Both wait once a third is turned away. A probe that takes a place for its millisecond while a
    // held poll is still on its way has that poll turned away instead: such a poll is sent again.
    int status = 0;
    for (int tries = 0; tries < 500 && (status = request("GET", "/v1/events?wait=0.001", alice.token).status) != 429;
         ++tries) {
        for (int& fd : held) {
            char answer[256];
            if (::recv(fd, answer, sizeof answer, MSG_DONTWAIT) <= 0) continue;
            ::close(fd);
            fd = sendHeldPoll(port_, alice.token);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(status, 429);
    for (const int fd : held) ::close(fd);

    // Well before the thirty seconds the hung-up waits asked for.
    const auto until = Clock::now() + std::chrono::seconds(12);
    while ((status = request("GET", "/v1/events?wait=0.5", alice.token).status) == 429 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(status, 200) << "the places of waits whose clients hung up are still held";
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchServerSharedAddressTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

} // namespace
} // namespace velmora::matchd
