// Times another player's match list and search with and without one account's crowd of waiting
// matches in the same database, on SQLite and on PostgreSQL, best of several runs taken in turn so a
// busy machine slows both sides alike. Prints one line per store and call with the ratio.
#include "matchservice/MatchRules.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "server/store/postgres/tests/StoreFixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace kit;
using namespace velmora::matchservice;
using namespace matchd::testing;

constexpr int kCrowd = kCrowdOfWaitingMatches;

// Members are destroyed in reverse order, so rules and the database, both built on the store, go
// before it.
struct Side {
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<SingleConnectionDatabase> database;
    std::unique_ptr<MatchRules> rules;
};

template <class Stores> bool open(Stores& stores, Side& side) {
    auto prepared = stores.prepare();
    // A failed prepare skips open and carries its error into the same report.
    auto opened = prepared ? stores.open() : Expected<std::unique_ptr<MatchStore>>(prepared.error());
    if (!opened) {
        std::fprintf(stderr, "bench_crowd: %s\n", opened.error().message.c_str());
        return false;
    }
    side.store = std::move(*opened);
    MatchRulesOptions options;
    // A fixed clock gives both sides the same time for their matches.
    options.now = [] { return 2'000'000.0; };
    side.database = std::make_unique<SingleConnectionDatabase>(*side.store);
    side.rules = std::make_unique<MatchRules>(*side.database, options);
    // Both sides get the same two players and the same three searches by dan before any timing.
    if (!side.rules->registerPlayer("eve", "Eve") || !side.rules->registerPlayer("dan", "Dan")) return false;
    for (int i = 0; i < 3; ++i)
        if (!side.rules->findMatch("dan", {2, 2, 1, {}})) return false;
    return true;
}

bool addCrowd(Side& side) {
    // Inserts kCrowd waiting matches for eve, built from eve0, eve1 and so on, in one transaction.
    // The first failed insert returns its error, and addCrowd then gives false.
    auto filled = side.store->transaction([&]() -> Expected<void> {
        for (int i = 0; i < kCrowd; ++i)
            if (auto added = side.store->insertMatch(waitingMatch("eve" + std::to_string(i), "eve", i)); !added)
                return added;
        return {};
    });
    return static_cast<bool>(filled);
}

template <class Work> void compare(const char* store, const char* call, Side& quiet, Side& crowded, int reads,
                                   Work work) {
    // Each side's best time starts at 1e9 seconds so the first run sets it; keeping the minimum
    // keeps the least disturbed run of each.
    double best[2] = {1e9, 1e9};
    for (int run = 0; run < reads; ++run) {
        int index = 0;
        // Quiet goes before crowded within each run, so a slow spell falls on both.
        for (auto* side : {&quiet, &crowded}) {
            const auto start = std::chrono::steady_clock::now();
            work(*side);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best[index] = std::min(best[index], took.count());
            ++index;
        }
    }
    // ratio is crowded over quiet: 2.0 ms alone and 3.0 ms beside the crowd print 1.50.
    std::printf("%-10s %-7s alone %8.3f ms  beside %d waiting matches %8.3f ms  ratio %.2f\n", store, call,
                best[0] * 1e3, kCrowd, best[1] * 1e3, best[1] / best[0]);
}

template <class Stores> bool run(const char* name, int reads) {
    // Separate store sets keep the crowd only in the crowded side's database.
    Stores quietStores, crowdedStores;
    Side quiet, crowded;
    // A failure in either side's set-up or in adding the crowd skips both measurements.
    if (!open(quietStores, quiet) || !open(crowdedStores, crowded) || !addCrowd(crowded)) return false;
    compare(name, "list", quiet, crowded, reads, [](Side& side) { (void)side.rules->matchesForPlayer("dan"); });
    // A search in a group where nobody waits opens a match on both sides alike.
    compare(name, "search", quiet, crowded, reads, [](Side& side) { (void)side.rules->findMatch("dan", {2, 2, 7, {}}); });
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int reads = 21;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reads") == 0 && i + 1 < argc) {
            // A non-number gives 0 from atoi and is raised to one run.
            reads = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: velmora_bench_crowd [--reads N]\n");
            return 2;
        }
    }
    // PostgreSQL is measured only when SQLite succeeded.
    const bool ok = run<SqliteStores>("SQLite", reads) && run<PostgresStores>("PostgreSQL", reads);
    return ok ? 0 : 1;
}
