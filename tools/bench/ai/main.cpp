// Times the computer player's full search, single-threaded and without a time limit, on the committed
// positions, and prints the figures per group of (plays this turn, opponent's plays). Times are the
// search thread's processor time.
#include "BenchPosition.h"
#include "PositionGenerator.h"

#include "ai/search/AIEngine.h"
#include "kit/foundation/Random.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

// One search's thread processor time, with the plays applied and candidates scored that the engine
// reports; main also uses it for sums.
struct Result {
    double seconds = 0;
    std::uint64_t plays = 0;
    std::uint64_t candidates = 0;
};

// The search runs on this thread alone: its processor time is what a decision costs on one core,
// whatever else the machine is doing.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Peak resident memory of the whole process so far, with ru_maxrss in kilobytes as Linux gives it.
// Each group line therefore shows the peak reached up to then, not that group's own.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

Result runSearch(const BenchPosition& position, AILevel level) {
    // Each search gets a new engine and a Random seeded 1, so every decision starts from the same
    // seed and no engine object is shared between positions.
    kit::Random random(1);
    auto engine = std::make_shared<AIEngine>(random);
    const double start = threadSeconds();
    // The completion callback ignores the chosen turn. The time is what the call spends on this
    // thread before it returns.
    engine->chooseOpeningTurn(position.playerTurn, level, nullptr, position.board, position.count,
                              position.opponentCount, &position.lastOpponentNode,
                              [](const Node&, const std::shared_ptr<AIEngine>&) {});
    return Result{threadSeconds() - start, engine->playsApplied(), engine->candidatesScored()};
}

// Removes every .json file in the folder first, so no position from an earlier seed remains beside
// the new set. A write failure stops with exit code 1 and leaves the files written so far.
int generate(const std::filesystem::path& folder, std::uint64_t seed) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") std::filesystem::remove(entry.path());
    }
    const std::vector<BenchPosition> positions = generatePositions(seed);
    for (const BenchPosition& position : positions) {
        if (!writePosition(position, folder / (position.name + ".json"))) {
            std::fprintf(stderr, "cannot write %s\n", position.name.c_str());
            return 1;
        }
    }
    std::printf("wrote %zu positions to %s\n", positions.size(), folder.c_str());
    return 0;
}

std::vector<BenchPosition> readPositions(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error_code form, a missing folder gives no files instead of throwing, and main then
    // reports that there are no positions.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Sorted paths give a fixed running order, grouped by the names the generator writes.
    std::sort(files.begin(), files.end());
    std::vector<BenchPosition> positions;
    for (const auto& file : files) {
        // An unreadable file is skipped with a message, and the others still run.
        if (auto position = readPosition(file)) {
            positions.push_back(*position);
        } else {
            std::fprintf(stderr, "skipping unreadable position %s\n", file.c_str());
        }
    }
    return positions;
}

} // namespace

int main(int argc, char** argv) {
    // Options are handled in order, and --generate acts at once with the folder set so far.
    // --positions DIR must therefore come before it to take effect.
    std::filesystem::path folder = VELMORA_BENCH_POSITIONS_DIR;
    AILevel level = AILevel::Hard;
    unsigned repeat = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--positions" && i + 1 < argc) {
            folder = argv[++i];
        } else if (option == "--generate" && i + 1 < argc) {
            return generate(folder, std::stoull(argv[++i]));
        } else if (option == "--level" && i + 1 < argc) {
            level = static_cast<AILevel>(std::stoul(argv[++i]));
        } else if (option == "--repeat" && i + 1 < argc) {
            // A repeat count of 0 runs once.
            repeat = static_cast<unsigned>(std::max(1ul, std::stoul(argv[++i])));
        } else {
            std::fprintf(stderr, "usage: %s [--positions DIR] [--level 0|1|2] [--repeat N] [--generate SEED]\n", argv[0]);
            return 2;
        }
    }

    const std::vector<BenchPosition> positions = readPositions(folder);
    if (positions.empty()) {
        std::fprintf(stderr, "no positions in %s\n", folder.c_str());
        return 1;
    }

    // The map orders groups by (plays, opponent's plays), so lines come out from (2, 2) upward.
    std::map<std::pair<unsigned, unsigned>, std::vector<Result>> groups;
    // Repeated rounds give a timer outside the process enough work to measure; each is one decision.
    for (unsigned round = 0; round < repeat; ++round) {
        for (const BenchPosition& position : positions) {
            groups[{position.count, position.opponentCount}].push_back(runSearch(position, level));
        }
    }

    Result total;
    std::uint64_t decisions = 0;
    double worstMs = 0;
    for (auto& [group, results] : groups) {
        Result sum;
        std::vector<double> ms;
        for (const Result& r : results) {
            sum.seconds += r.seconds;
            sum.plays += r.plays;
            sum.candidates += r.candidates;
            ms.push_back(r.seconds * 1000.0);
        }
        std::sort(ms.begin(), ms.end());
        // The middle time for an odd count, or the mean of the two middle ones for an even count:
        // 1, 2, 4 and 9 ms give 3.0.
        const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
        std::printf("plays=%u opponent=%u: positions=%zu median_ms=%.1f worst_ms=%.1f candidates_per_second=%.0f "
                    "plays_per_second=%.0f peak_mib=%.1f\n",
                    group.first, group.second, results.size(), median, ms.back(), sum.candidates / sum.seconds,
                    sum.plays / sum.seconds, peakMiB());
        // Totals add up every group, so the overall rates are over all decisions' time rather than
        // a mean of the group rates.
        total.seconds += sum.seconds;
        total.plays += sum.plays;
        total.candidates += sum.candidates;
        decisions += results.size();
        worstMs = std::max(worstMs, ms.back());
    }
    std::printf(
        "total: plays_per_second=%.0f candidates_per_second=%.0f worst_ms=%.0f peak_mib=%.0f plays=%llu "
        "decisions=%llu candidates=%llu plays_per_decision=%.0f\n",
        total.plays / total.seconds, total.candidates / total.seconds, worstMs, peakMiB(),
        static_cast<unsigned long long>(total.plays), static_cast<unsigned long long>(decisions),
        static_cast<unsigned long long>(total.candidates),
        static_cast<double>(total.plays) / static_cast<double>(decisions));
    return 0;
}
