// Plays many matches at once through a velmora-matchd it starts on loopback, optionally killing the
// server at random instants, then reads every match back from the restarted server and checks that
// each turn a client was told was accepted is stored, in order and unchanged.
#include "BenchCounters.h"
#include "BenchOptions.h"
#include "BenchPlayer.h"
#include "FaultInjector.h"
#include "TurnLog.h"
#include "kit/matchwire/MatchJson.h"
#include "server/store/postgres/testing/PostgresTestServer.h"
#include "server/testing/MatchdProcess.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <cstdlib>
#include <unistd.h>

using namespace velmora::bench;

namespace {

using Clock = std::chrono::steady_clock;

// Totals over all matches: turns stored intact, acknowledged turns missing from the store, and
// matches that could not be read or held the wrong turns.
struct Verdict {
    long storedTurns = 0;
    long lost = 0;
    int corruptedMatches = 0;
};

// The stored match as the inviter reads it, once the server has started again.
std::optional<kit::TurnBasedMatch> readBack(int port, const BenchPlayer& inviter) {
    BenchHttp http(port);
    http.setToken(inviter.token());
    // The restarted server may not be listening yet, so unanswered requests are retried every 50
    // ms, up to 100 times (about five seconds). An answered error ends the read at once.
    for (int tries = 0; tries < 100; ++tries) {
        auto answer = http.get("/v1/matches/" + inviter.matchID());
        if (answer.ok()) {
            auto match = kit::MatchJson::fromJson<kit::TurnBasedMatch>(answer.body["match"]);
            // A body that does not decode as a match counts as unreadable, like a failed request.
            return match ? std::optional(*match) : std::nullopt;
        }
        if (!answer.unanswered()) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

Verdict verify(int port, const std::vector<std::unique_ptr<BenchPlayer>>& players, int totalTurns) {
    Verdict verdict;
    // Players are taken in pairs, 0 with 1, 2 with 3, and pair k played match k. An odd last
    // player has no pair and is skipped.
    for (std::size_t first = 0; first + 1 < players.size(); first += 2) {
        const auto& inviter = *players[first];
        const auto& invitee = *players[first + 1];
        const int matchNumber = static_cast<int>(first / 2);
        // Either seat may have been the one told of the last acceptance, so the larger count is
        // what must be stored.
        const int acknowledged = std::max(inviter.acknowledgedTurns(), invitee.acknowledgedTurns());
        // With no match ID the inviter has nothing to read back, so every turn the pair was told
        // about counts as lost.
        if (inviter.matchID().empty()) {
            verdict.lost += acknowledged;
            continue;
        }
        auto match = readBack(port, inviter);
        if (!match) {
            std::fprintf(stderr, "matchd bench: match %d cannot be read back\n", matchNumber);
            ++verdict.corruptedMatches;
            verdict.lost += acknowledged;
            continue;
        }
        const int stored = TurnLog::turnsIn(match->matchData);
        const int intact = TurnLog::intactTurns(matchNumber, inviter.playerID(), match->matchData);
        verdict.storedTurns += intact;
        // Only acknowledged turns beyond the intact ones are lost. Example: 5 acknowledged and 3
        // intact give 2 lost, while 3 acknowledged and 5 intact give 0.
        verdict.lost += std::max(0, acknowledged - intact);
        // A match is counted as corrupted when its bytes differ from the rebuild, or when it holds
        // a turn count other than the full plan, even if nothing acknowledged was lost.
        if (intact != stored || stored != totalTurns) {
            std::fprintf(stderr, "matchd bench: match %d holds %d turns, %d intact, %d played\n", matchNumber,
                         stored, intact, totalTurns);
            ++verdict.corruptedMatches;
        }
    }
    return verdict;
}

// `samples` sorted.
double percentile(const std::vector<double>& samples, double fraction) {
    if (samples.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::max<std::size_t>(rank, 1) - 1];
}

// All clients come from loopback, one address to the server: its own server lets that address hold
// them all. The caller's --server-arg flags come after these, so they win.
std::vector<std::string> serverArguments(const BenchOptions& options) {
    // Each cap is twice the clients plus 16; with 100 clients each becomes 216.
    const auto room = std::to_string(2 * options.clients + 16);
    std::vector<std::string> arguments{"--sign-ups-per-address=" + room, "--waits-per-address=" + room,
                                       "--connections-per-address=" + room};
    arguments.insert(arguments.end(), options.serverArguments.begin(), options.serverArguments.end());
    return arguments;
}

// Why clients gave up, when the server's per-address cap turned their connections away.
void explainRefusals(const BenchCounters& counters) {
    if (counters.refusedConnections == 0) return;
    std::fprintf(stderr,
                 "matchd bench: the server closed %ld connections at once (503): its connections per "
                 "address are fewer than the clients (--server-arg --connections-per-address=N)\n",
                 counters.refusedConnections.load());
}

struct Database {
    std::unique_ptr<matchd::PostgresTestServer> postgres;
    std::string address;
};

kit::Expected<Database> openDatabase(const BenchOptions& options, const std::filesystem::path& folder) {
    // SQLite needs no server: the address is a file in the bench folder, and no PostgreSQL server
    // is held.
    if (options.database == BenchDatabase::Sqlite)
        return Database{nullptr, (folder / "matches.sqlite").string()};
    // Commits are flushed, as the SQLite store's are: the figures are those of a durable server.
    auto postgres = matchd::PostgresTestServer::start(matchd::PostgresDurability::FlushCommits);
    if (!postgres) return postgres.error();
    auto address = (*postgres)->createDatabase("bench");
    if (!address) return address.error();
    // The socket link still uses the database created above; only the address handed to the server
    // changes.
    const auto link = options.link == PostgresqlLink::Socket ? (*postgres)->socketUrl("bench") : *address;
    // The test server moves into the Database, so it stays up as long as main's database variable,
    // through verification.
    return Database{std::move(*postgres), link};
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = BenchOptionsParser::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "velmora_bench_matchd: %s\n%s", parsed.error().message.c_str(),
                     BenchOptionsParser::helpText().c_str());
        // Exit status 2 means bad arguments; 1 means a setup failure or an unsound run.
        return 2;
    }
    const BenchOptions options = *parsed;
    // A connection the server closed must fail its request, not end the bench without a word.
    std::signal(SIGPIPE, SIG_IGN);
    // The start board of the games the clients play: the built bundle unless told otherwise.
    ::setenv("VELMORA_RESOURCES", VELMORA_BENCH_BUNDLE, 0);
    // Help is honoured only after parsing has succeeded, so a malformed command line prints the
    // help to stderr with status 2 instead.
    if (options.help) {
        std::fputs(BenchOptionsParser::helpText().c_str(), stdout);
        return 0;
    }

    const auto folder =
        std::filesystem::temp_directory_path() / ("velmora-bench-matchd-" + std::to_string(::getpid()));
    // The folder is named after the process ID, and anything left under that name is removed
    // first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto database = openDatabase(options, folder);
    if (!database) {
        std::fprintf(stderr, "velmora_bench_matchd: no database: %s\n", database.error().message.c_str());
        return 1;
    }
    velmora::matchd::MatchdProcess server(options.server.empty() ? VELMORA_MATCHD_PROGRAM : options.server,
                                          database->address, folder / "velmora-matchd.log",
                                          serverArguments(options));
    if (auto started = server.start(); !started) {
        std::fprintf(stderr, "velmora_bench_matchd: %s\n", started.error().message.c_str());
        return 1;
    }

    // Every match is planned for twice options.turns turns; with options.turns 50 each match plays
    // 100 turns, split between its two seats.
    const int totalTurns = 2 * options.turns;
    BenchCounters counters;
    std::vector<std::unique_ptr<BenchPlayer>> players;
    for (int i = 0; i < options.clients; ++i)
        players.push_back(std::make_unique<BenchPlayer>(i, server.port(), counters));

    // The fault injector's measure of the whole run: clients + clients/2 + clients × turns. For
    // example, 10 clients and 5 turns give 10 + 5 + 50 = 65.
    const long totalProgress =
        options.clients + options.clients / 2 + static_cast<long>(options.clients) * options.turns;
    FaultInjector faults(server, counters, options.faults, totalProgress, options.seed);
    // Without faults the injector is never started, but finish() and kills() are still called on
    // it below.
    if (options.faults > 0) faults.start();

    const auto signUpStart = Clock::now();
    Clock::time_point playStart;
    // Sign-ups (password hashing) are not play: the clock starts once every account exists.
    std::barrier signedUp(options.clients, [&]() noexcept { playStart = Clock::now(); });
    std::vector<std::thread> threads;
    for (int i = 0; i < options.clients; ++i) {
        threads.emplace_back([&, i] {
            auto& player = *players[i];
            const bool ready = player.signUp();
            // Every thread must arrive, even one whose sign-up failed, or the others would wait
            // forever.
            signedUp.arrive_and_wait();
            // Client i partners i ^ 1 (0 with 1, 2 with 3). Both play match i/2, and the even one
            // is the inviter that verify reads back as.
            const auto& partner = *players[i ^ 1];
            // A pair with a failed sign-up plays nothing. Its acknowledged count stays 0, so
            // verify adds nothing to lost for it.
            if (!ready || partner.playerID().empty()) return;
            player.play(partner.playerID(), MatchPlan{i / 2, totalTurns, i % 2 == 0});
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Play time runs from the barrier to the end of the last thread. Sign-up time runs from before
    // the threads started to the barrier.
    const double playSeconds = std::chrono::duration<double>(Clock::now() - playStart).count();
    const double signUpSeconds = std::chrono::duration<double>(playStart - signUpStart).count();
    faults.finish();
    explainRefusals(counters);

    // What is read back comes from the database, not from a running server's memory.
    if (options.faults > 0)
        server.kill();
    else
        server.stop();
    // A failed restart leaves nothing to verify, so the run ends as unsound.
    if (auto restarted = server.restart(); !restarted) {
        std::fprintf(stderr, "velmora_bench_matchd: %s\n", restarted.error().message.c_str());
        return 1;
    }
    const Verdict verdict = verify(server.port(), players, totalTurns);
    server.stop();

    // The turn times of every player are pooled and sorted once, because percentile expects sorted
    // input.
    std::vector<double> latencies;
    for (const auto& player : players)
        latencies.insert(latencies.end(), player->turnMilliseconds().begin(),
                         player->turnMilliseconds().end());
    std::sort(latencies.begin(), latencies.end());
    std::printf("matchd: database=%s kills=%d retries=%ld acknowledged=%ld corrupted=%d failures=%ld "
                "sign_up_seconds=%.2f play_seconds=%.2f p50_ms=%.1f\n",
                options.database == BenchDatabase::Sqlite          ? "sqlite"
                : options.link == PostgresqlLink::Socket ? "postgresql-socket"
                                                         : "postgresql-tcp",
                faults.kills(),
                counters.retries.load(), counters.turnsAccepted.load(), verdict.corruptedMatches,
                counters.failures.load(), signUpSeconds, playSeconds, percentile(latencies, 0.5));
    std::printf("matchd: clients=%d turns=%ld turns_per_second=%.1f p99_ms=%.1f lost=%ld refused_stale=%ld\n",
                options.clients, verdict.storedTurns,
                playSeconds > 0 ? static_cast<double>(verdict.storedTurns) / playSeconds : 0.0,
                percentile(latencies, 0.99), verdict.lost, counters.refusedStale.load());
    std::fflush(stdout);

    // The run passes only when nothing acknowledged was lost, no match was corrupted, no client
    // failed, at least the requested number of kills happened and no restart by the injector
    // failed.
    const bool sound = verdict.lost == 0 && verdict.corruptedMatches == 0 && counters.failures == 0 &&
                       faults.kills() >= options.faults && !faults.restartFailed();
    std::filesystem::remove_all(folder);
    return sound ? 0 : 1;
}
