// A velmora-matchd running in this process on a free loopback port, over a fresh SQLite file, with
// a wall clock the test moves; and a small JSON client for it.
#pragma once

#include "kit/matchwire/MatchJson.h"
#include "server/MatchServer.h"
#include "server/matches/ReplayShelf.h"
#include "server/store/StoreFactory.h"
#include "server/store/postgres/testing/PostgresTestServer.h"
#include "server/testing/ScriptedGame.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace velmora::matchd {

// status stays 0 and body stays empty when no answer arrived at all, since request returns a
// default HttpResult then; retryAfter is the Retry-After header as sent, empty when the server
// sent none.
struct HttpResult {
    int status = 0;
    kit::Value body;
    std::string retryAfter;
};

enum class StoreKind { Sqlite, Postgres };

// The match data of a game its creator opened, after `turns` turns of legal plays.
inline std::vector<std::uint8_t> quietTurns(const std::string& creatorID, int turns) {
    // Seats alternate by turn parity: turns = 3 plays seat 0 at turn 0, seat 1 at turn 1, then
    // seat 0 at turn 2.
    ScriptedGame game(creatorID);
    for (int turn = 0; turn < turns; ++turn)
        game.playQuietTurn(static_cast<unsigned>(turn % 2), turn);
    return game.data();
}

// The instantiation name is appended after a slash to each test name, which is why start replaces
// slashes when building the folder name.
inline std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// A fresh database: an SQLite file in `folder`, or a database of one PostgreSQL server started for the
// whole program. Empty (and a failure reported) when it cannot be made.
inline std::string testDatabaseAddress(StoreKind kind, const std::filesystem::path& folder) {
    if (kind == StoreKind::Sqlite) return (folder / "matches.sqlite").string();
    // Both statics live for the whole program. A failed start leaves postgres null, so the next
    // call tries again. The counter gives every call its own database name, matchd_1 then
    // matchd_2, so no two tests share data.
    static std::unique_ptr<::matchd::PostgresTestServer> postgres;
    static int databases = 0;
    if (!postgres) {
        auto started = ::matchd::PostgresTestServer::start();
        EXPECT_TRUE(started) << started.error().message;
        if (!started) return {};
        postgres = std::move(*started);
    }
    auto address = postgres->createDatabase("matchd_" + std::to_string(++databases));
    EXPECT_TRUE(address) << address.error().message;
    return address ? *address : std::string();
}

// Every test runs on both stores: an SQLite file, and a fresh database of one PostgreSQL server
// started for the whole program.
class MatchServerTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // In seconds of the test clock; the token test advances now_ by exactly this much.
    static constexpr double kTokenLifetime = 3600;
    static constexpr std::size_t kMaximumBodyBytes = 16 * 1024;
    static constexpr std::size_t kMatchDataLimit = 1024;

    // Every test begins with a running server; TearDown stops it even if the test stopped it
    // already, because stopServer does nothing without a server.
    void SetUp() override { start(); }
    void TearDown() override { stopServer(); }

    // With `fresh`, over a new database and folder; else over those of the server stopped last.
    void start(double sweepInterval = 60, bool fresh = true) {
        // A parameterised test's name holds a slash ("Name/Sqlite"): one folder, not a folder in another
        // that removing it would leave behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps two test programs running at once out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() / ("matchd-test-" + std::to_string(::getpid()) + "-" + name);
        // Without `fresh`, the folder keeps the stopped server's SQLite file and its replays
        // folder.
        if (fresh) std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // database_ is cleared only by stopServer, so restartServer reopens the same database,
        // while a start after stopServer asks for a new one.
        if (database_.empty()) database_ = testDatabaseAddress(GetParam(), folder_);
        MatchServerSetup setup;
        // Port 0 lets bind pick a free port; the chosen one is read back into port_ below.
        setup.options.port = 0;
        setup.options.database = database_;
        setup.options.tokenLifetime = kTokenLifetime;
        setup.options.maximumBodyBytes = maximumBodyBytes_;
        setup.options.matchDataLimit = matchDataLimit_;
        setup.options.photoLimit = photoLimit_;
        setup.options.sweepInterval = sweepInterval;
        setup.options.connectionsPerAddress = connectionsPerAddress_;
        setup.options.waitsPerAddress = waitsPerAddress_;
        setup.options.maximumOpenMatches = maximumOpenMatches_;
        setup.options.maximumPendingInvitations = maximumPendingInvitations_;
        setup.options.maximumReceivedInvitations = maximumReceivedInvitations_;
        setup.options.signUpsPerAddress = signUpsPerAddress_;
        setup.matchListPage = matchListPage_;
        setup.options.requestTimeout = requestTimeout_;
        setup.options.minimumTurnTimeout = minimumTurnTimeout_;
        setup.options.hashingThreads = hashingThreads_;
        setup.options.replayFolder = (folder_ / "replays").string();
        setup.options.replaysPerAccount = replayQuota_.replays;
        setup.options.replayBytesPerAccount = replayQuota_.bytes;
        setup.workerThreads = workerThreads_;
        setup.answerBytesAtOnce = answerBytesAtOnce_;
        // The server reads the test's clock on its own threads, which is why now_ is atomic.
        setup.now = [this] { return now_.load(); };
        setup.signInLimits = {3, 5, 300};
        auto opened = MatchServer::open(std::move(setup));
        // ASSERT_TRUE returns from start on failure, leaving server_ empty and no serving thread.
        ASSERT_TRUE(opened) << opened.error().message;
        server_ = std::move(*opened);
        auto port = server_->bind();
        ASSERT_TRUE(port) << port.error().message;
        port_ = *port;
        // serve blocks until stop is called, so it runs on its own thread and stopServer joins it.
        serving_ = std::thread([this] { server_->serve(); });
        // Polls the health route for up to 200 times 10 ms, about two seconds; if it never answers
        // 200, start still returns and the test's own requests fail.
        for (int tries = 0; tries < 200 && request("GET", "/v1/health").status != 200; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The running server's database.
    const std::string& databaseAddress() const { return database_; }

    // Removes the folder and forgets the database address, so the next start begins from nothing.
    void stopServer() {
        if (!server_) return;
        server_->stop();
        if (serving_.joinable()) serving_.join();
        server_.reset();
        std::filesystem::remove_all(folder_);
        database_.clear();
    }

    // A new server process over what the last one kept: its database and its replays; nothing kept
    // in memory survives.
    void restartServer() {
        // Requires a running server, as server_ is used without a check. Unlike stopServer it
        // keeps folder_ and database_, and the new server gets the default sweep interval of 60
        // again.
        server_->stop();
        if (serving_.joinable()) serving_.join();
        server_.reset();
        start(60, false);
    }

    // Only the test thread moves the clock, so the separate load and store do not race with
    // another writer.
    void advanceClock(double seconds) { now_ = now_.load() + seconds; }

    // A new client per call; `timeout` is in seconds, so the default 10 becomes a read timeout of
    // 10000 ms.
    HttpResult request(const std::string& method, const std::string& path, const std::string& token = {},
                       const std::optional<std::string>& body = std::nullopt, double timeout = 10,
                       httplib::Headers headers = {}) {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(std::chrono::milliseconds(static_cast<int>(timeout * 1000)));
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        // Any method other than GET, DELETE or PUT is sent as POST. PUT sends raw bytes, empty by
        // default; POST sends JSON, "{}" by default.
        httplib::Result result = method == "GET" ? client.Get(path, headers)
                                 : method == "DELETE" ? client.Delete(path, headers)
                                 : method == "PUT"
                                     ? client.Put(path, headers, body.value_or(""), "application/octet-stream")
                                     : client.Post(path, headers, body.value_or("{}"), "application/json");
        // Connection failure or timeout answers status 0, which the health loop in start treats as
        // not ready.
        if (!result) return {};
        HttpResult answer{result->status, {}, result->get_header_value("Retry-After")};
        // Only a JSON object is kept; any other body leaves body empty while status and
        // Retry-After are still answered.
        if (!result->body.empty()) {
            auto parsed = kit::MatchJson::parseObject(result->body);
            if (parsed) answer.body = *parsed;
        }
        return answer;
    }

    HttpResult post(const std::string& path, const std::string& token, const kit::Value& body) {
        return request("POST", path, token, kit::MatchJson::write(body));
    }

    struct Player {
        std::string id;
        std::string token;
    };

    // On failure the EXPECT reports it and an empty Player is answered, so the test goes on and
    // fails later instead of stopping here.
    Player createAccount(const std::string& name, const std::string& password = "password1") {
        auto created = post("/v1/accounts", {}, kit::Dictionary{{"name", name}, {"password", password}});
        EXPECT_EQ(created.status, 201) << created.body.debugDescription();
        auto session = kit::MatchJson::fromJson<kit::AccountSession>(created.body);
        EXPECT_TRUE(session);
        return session ? Player{session->player.playerID, session->token} : Player{};
    }

    // The match is read from the "match" key of the answer; a missing or malformed one yields a
    // default match after a reported failure.
    kit::TurnBasedMatch matchOf(const HttpResult& result) {
        auto match = kit::MatchJson::fromJson<kit::TurnBasedMatch>(result.body["match"]);
        EXPECT_TRUE(match) << result.status << " " << result.body.debugDescription();
        return match ? *match : kit::TurnBasedMatch{};
    }

    kit::TurnBasedMatch loadMatch(const Player& player, const std::string& matchID) {
        return matchOf(request("GET", "/v1/matches/" + matchID, player.token));
    }

    // `inviter` invites `invitee`, who accepts: the inviter's turn, version as stored.
    kit::TurnBasedMatch startedMatch(const Player& inviter, const Player& invitee) {
        kit::MatchRequest wanted;
        wanted.playersToInvite = {invitee.id};
        auto found = matchOf(post("/v1/matches/find", inviter.token,
                                  kit::Dictionary{{"request", kit::MatchJson::toJson(wanted)}}));
        return matchOf(post("/v1/matches/" + found.matchID + "/accept", invitee.token,
                            kit::Dictionary{{"match", kit::MatchJson::toJson(found)}}));
    }

    // `next` is a single participant holding only the player ID; `timeout` is sent as a plain
    // number, 600 by default.
    kit::Value endTurnBody(const kit::TurnBasedMatch& match, const std::string& nextID,
                           const std::vector<std::uint8_t>& data, double timeout = 600) {
        kit::Participant next;
        next.playerID = nextID;
        return kit::Dictionary{{"match", kit::MatchJson::toJson(match)},
                               {"next", kit::MatchJson::listToJson(std::vector<kit::Participant>{next})},
                               {"timeout", timeout},
                               {"data", kit::MatchJson::dataToJson(data)}};
    }

    // Cuts the match's stored data short behind the server's back, as a damaged disk or a faulty
    // writer would leave it: the data decodes no more. Answers the data left.
    std::vector<std::uint8_t> cutStoredDataShort(const std::string& matchID) {
        // A store of its own on the server's database, outside the running server, so the change
        // reaches it only through the database.
        auto stores = StoreFactory::open(databaseAddress(), StorePoolSizes{0, 1});
        EXPECT_TRUE(stores) << stores.error().message;
        if (!stores) return {};
        std::vector<std::uint8_t> left;
        auto written = stores->matches->write([&](matchservice::WriteScope& scope) -> kit::Expected<void> {
            auto found = scope.matches().match(matchID);
            if (!found) return found.error();
            if (!*found) return kit::Error{"test", 1, "no such match"};
            auto stored = std::move(**found);
            // Keeps the first half, rounded down: 100 bytes leave 50, a single byte leaves none.
            stored.match.matchData.resize(stored.match.matchData.size() / 2);
            left = stored.match.matchData;
            // The post-increment passes the version just read to updateMatch while the record
            // written carries that version plus one.
            const auto version = stored.match.version++;
            auto updated = scope.matches().updateMatch(stored, version);
            if (!updated) return updated.error();
            return {};
        });
        EXPECT_TRUE(written) << written.error().message;
        return left;
    }

    std::vector<matchservice::MatchEvent> events(const Player& player, double wait) {
        // The client waits 10 seconds longer than the long poll so the server's answer arrives
        // before the read times out.
        auto polled = request("GET", "/v1/events?wait=" + std::to_string(wait), player.token, {}, wait + 10);
        EXPECT_EQ(polled.status, 200);
        auto list = kit::MatchJson::listFromJson<matchservice::MatchEvent>(polled.body["events"]);
        EXPECT_TRUE(list);
        return list ? *list : std::vector<matchservice::MatchEvent>{};
    }

    std::atomic<double> now_{1.8e9};
    // Small, so tests reach them; a real game's data needs the defaults.
    std::size_t matchDataLimit_ = kMatchDataLimit;
    std::size_t maximumBodyBytes_ = kMaximumBodyBytes;
    // Each limit starts from the server's default. SetUp has already started the server, so a test
    // that changes one must stop and start again for it to apply.
    std::size_t connectionsPerAddress_ = ServerOptions{}.connectionsPerAddress;
    std::size_t waitsPerAddress_ = ServerOptions{}.waitsPerAddress;
    std::size_t maximumOpenMatches_ = ServerOptions{}.maximumOpenMatches;
    std::size_t maximumPendingInvitations_ = ServerOptions{}.maximumPendingInvitations;
    std::size_t maximumReceivedInvitations_ = ServerOptions{}.maximumReceivedInvitations;
    std::size_t signUpsPerAddress_ = ServerOptions{}.signUpsPerAddress;
    matchservice::MatchPageBounds matchListPage_;
    double requestTimeout_ = ServerOptions{}.requestTimeout;
    double minimumTurnTimeout_ = ServerOptions{}.minimumTurnTimeout;
    ReplayQuota replayQuota_;
    std::size_t workerThreads_ = MatchServerSetup{}.workerThreads;
    std::size_t answerBytesAtOnce_ = MatchServerSetup{}.answerBytesAtOnce;
    std::size_t hashingThreads_ = ServerOptions{}.hashingThreads;
    // Half the body limit, 8192 bytes, so a photo at its limit still fits in a request body.
    std::size_t photoLimit_ = kMaximumBodyBytes / 2;
    std::filesystem::path folder_;
    std::string database_;
    std::unique_ptr<MatchServer> server_;
    std::thread serving_;
    int port_ = 0;
};

} // namespace velmora::matchd
