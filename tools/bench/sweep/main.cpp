// Fills a match store with many matches (most ended, some waiting for a turn not yet due, a few due),
// then runs the time-out sweep twice (the due turns, then nothing due) and prints each sweep's time
// and the process's resident memory before and after.
#include "kit/foundation/Paths.h"
#include "matchservice/MatchRules.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "matchservice/SqliteMatchStore.h"
#include "server/store/postgres/PostgresMatchStoreFactory.h"
#include "server/store/postgres/testing/PostgresTestServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velmora::matchservice;

namespace {

using Clock = std::chrono::steady_clock;

// The fixed clock handed to the rules below, in seconds, so every deadline is set and judged
// against the same instant. kFourDays is 4 × 86400 seconds.
constexpr double kNow = 2'000'000'000;
constexpr double kFourDays = 345600;

struct Options {
    std::size_t matches = 100'000;
    std::size_t due = 100;
    std::size_t dataBytes = 16 * 1024;
    bool postgresql = false;
};

// A later flag overrides an earlier one, and strtoull turns text with no digits into 0. Parsing
// fails on an unknown flag, a flag missing its value, or more due matches than matches.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--database" && i + 1 < argc) {
            const std::string kind = argv[++i];
            if (kind != "sqlite" && kind != "postgresql") return false;
            options.postgresql = kind == "postgresql";
        } else if ((name == "--matches" || name == "--due" || name == "--data-bytes") && i + 1 < argc) {
            const auto value = std::strtoull(argv[++i], nullptr, 10);
            (name == "--matches" ? options.matches : name == "--due" ? options.due : options.dataBytes) = value;
        } else {
            return false;
        }
    }
    return options.due <= options.matches;
}

// Resident and peak resident memory of this process, in MiB.
std::pair<double, double> residentMiB() {
    // The kernel reports these fields in kB, so dividing by 1024 gives MiB. If the file cannot be
    // read, both values stay 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    double resident = 0, peak = 0;
    while (std::getline(status, line)) {
        // rfind starting at position 0 can only match at the start, which makes it a prefix test.
        // The number follows the 6-character field name.
        if (line.rfind("VmRSS:", 0) == 0) resident = std::strtod(line.c_str() + 6, nullptr) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::strtod(line.c_str() + 6, nullptr) / 1024;
    }
    return {resident, peak};
}

// Match `number`: the first `due` wait for a turn past its deadline, every tenth of the rest for one not
// yet due, the others are over.
StoredMatch benchMatch(std::size_t number, const Options& options) {
    StoredMatch stored;
    auto& match = stored.match;
    match.matchID = "bench-" + std::to_string(number);
    match.version = 3;
    // Created ten timeout periods before now, well before any deadline set below.
    match.creationDate = kNow - 10 * kFourDays;
    match.matchDataMaximumSize = 64 * 1024;
    // Every byte of the data is the low byte of the match number; match 300, for example, gives
    // 44.
    match.matchData.assign(options.dataBytes, static_cast<std::uint8_t>(number));
    // Names repeat every 1000 matches, so the same two names appear in many matches.
    const std::string ann = "ann" + std::to_string(number % 1000), bob = "bob" + std::to_string(number % 1000);
    match.participants = {{ann, kit::ParticipantStatus::Active, kit::MatchOutcome::None, kNow - kFourDays},
                          {bob, kit::ParticipantStatus::Active, kit::MatchOutcome::None, kNow - kFourDays}};
    stored.turnTimeout = kFourDays;
    const bool due = number < options.due;
    // With due at 100: match 5 is due, match 110 is open with its deadline four days ahead, and
    // match 111 has ended. Match 50 is due, not just open, because due is tested first.
    if (due || number % 10 == 0) {
        match.status = kit::MatchStatus::Open;
        match.currentParticipantIndex = 1;
        match.turnDeadline = due ? kNow - 60 : kNow + kFourDays;
    } else {
        match.status = kit::MatchStatus::Ended;
        match.participants[0].status = match.participants[1].status = kit::ParticipantStatus::Done;
        match.participants[0].matchOutcome = kit::MatchOutcome::Won;
        match.participants[1].matchOutcome = kit::MatchOutcome::Lost;
    }
    return stored;
}

kit::Expected<void> fill(MatchStore& store, const Options& options) {
    // Inserts are batched 1000 per transaction. With 2500 matches the batches are 0–999, 1000–1999
    // and 2000–2499. The first failing insert ends its transaction and the whole fill.
    constexpr std::size_t kPerTransaction = 1000;
    for (std::size_t first = 0; first < options.matches; first += kPerTransaction) {
        auto done = store.transaction([&]() -> kit::Expected<void> {
            for (std::size_t number = first; number < std::min(options.matches, first + kPerTransaction); ++number)
                if (auto added = store.insertMatch(benchMatch(number, options)); !added) return added;
            return {};
        });
        if (!done) return done;
    }
    return {};
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void sweep(MatchRules& rules, const char* what) {
    // Memory is read outside the timed span, so reading the status file is not counted in the
    // sweep's time. A failed sweep ends the process with status 1.
    const auto before = residentMiB();
    const auto start = Clock::now();
    auto swept = rules.sweepTimeouts();
    const double seconds = secondsSince(start);
    const auto after = residentMiB();
    if (!swept) {
        std::fprintf(stderr, "velmora_bench_sweep: the sweep failed: %s\n", swept.error().message.c_str());
        std::exit(1);
    }
    std::printf("%s: %zu timed out in %.3f s; resident %.1f -> %.1f MiB (peak %.1f MiB)\n", what, *swept,
                seconds, before.first, after.first, after.second);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: velmora_bench_sweep [--matches N] [--due N] [--data-bytes N] "
                             "[--database sqlite|postgresql]\n");
        return 2;
    }
    std::unique_ptr<matchd::PostgresTestServer> server;
    std::unique_ptr<MatchStore> store;
    const auto folder = kit::Paths::temp() / ("velmora-bench-sweep-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (options.postgresql) {
        auto started = matchd::PostgresTestServer::start();
        if (!started) return std::fprintf(stderr, "velmora_bench_sweep: %s\n", started.error().message.c_str()), 1;
        server = std::move(*started);
        auto url = server->createDatabase("sweep_bench");
        auto opened = url ? matchd::makePostgresMatchStore(*url) : url.error();
        if (!opened) return std::fprintf(stderr, "velmora_bench_sweep: %s\n", opened.error().message.c_str()), 1;
        store = std::move(*opened);
    } else {
        auto opened = SqliteMatchStore::open(folder / "matches.sqlite");
        if (!opened) return std::fprintf(stderr, "velmora_bench_sweep: %s\n", opened.error().message.c_str()), 1;
        store = std::move(*opened);
    }
    const auto filling = Clock::now();
    if (auto filled = fill(*store, options); !filled)
        return std::fprintf(stderr, "velmora_bench_sweep: filling: %s\n", filled.error().message.c_str()), 1;
    std::printf("%zu matches of %zu bytes (%zu due) in %s, filled in %.1f s\n", options.matches, options.dataBytes,
                options.due, options.postgresql ? "PostgreSQL" : "SQLite", secondsSince(filling));

    MatchRulesOptions ruleOptions;
    // The rules read the same fixed now that benchMatch used to set the deadlines.
    ruleOptions.now = [] { return kNow; };
    SingleConnectionDatabase database(*store);
    MatchRules rules(database, ruleOptions);
    sweep(rules, "first sweep");
    // The second sweep runs over the store the first one left behind.
    sweep(rules, "second sweep");
    // The store is closed before the PostgreSQL server it connects to is stopped, and both are
    // done before their folder is removed.
    store.reset();
    server.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
