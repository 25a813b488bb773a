// Shared commits on several lanes: never more transactions at once than lanes, each work keeps its
// own outcome, and a commit that fails or throws answers every work of its batch.
#include "kit/gamekit/MatchServiceError.h"
#include "server/store/ParallelGroupCommit.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmora::matchd {
namespace {

// Builds the error a refused work returns; the tests only check that a result is an error, not
// which code it carries.
kit::Error refused() {
    return kit::matchServiceError(kit::MatchServiceErrorCode::StaleVersion, "refused");
}

// Transactions that count how many are open at once and what they commit.
struct FakeDatabase {
    // Number of commit calls now between their increment and decrement, shared by every thread
    // that commits.
    std::atomic<int> open{0};
    // Highest value `open` has reached; the first test compares it with the lane count.
    std::atomic<int> mostOpen{0};
    bool commitFails = false;
    bool commitThrows = false;

    kit::Expected<void> commit(const std::function<void()>& run) {
        const int now = ++open;
        // compare_exchange_weak reloads `seen` when it fails, so the loop ends once `mostOpen` is
        // already at least `now` or the swap lands. For example, with `mostOpen` at 1 and a second
        // transaction opening, `seen` is 1, `now` is 2, and the swap stores 2.
        for (int seen = mostOpen; now > seen && !mostOpen.compare_exchange_weak(seen, now);) {
        }
        // Yielding widens the window in which transactions overlap, so more than `lanes` of them
        // at once is more likely to show in `mostOpen`.
        std::this_thread::yield();
        run();
        // The counter drops before the failure checks, so a failing or throwing commit still
        // leaves `open` balanced. Both failures come after `run`, when the works have already
        // produced their outcomes.
        --open;
        if (commitThrows) throw std::runtime_error("lost connection");
        if (commitFails) return kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "commit failed");
        return {};
    }

    // Passes three callables: one wraps a whole batch in a single commit, one runs a work with no
    // commit of its own, and one gives a single work its own commit.
    ParallelGroupCommit sharedCommit(std::size_t lanes) {
        return ParallelGroupCommit(
            lanes,
            [this](const std::function<void()>& runAll) {
                return commit(runAll);
            },
            [](const GroupCommit::Work& work) { return work(); },
            [this](const GroupCommit::Work& work) {
                kit::Expected<void> result;
                auto committed = commit([&] { result = work(); });
                // A successful commit hands back the work's own result, so a refused work stays
                // refused; a failed commit hands back its error in place of that result.
                return committed ? result : committed;
            });
    }
};

TEST(ParallelGroupCommit, NoMoreTransactionsAtOnceThanLanesAndEachWorkKeepsItsOutcome) {
    FakeDatabase database;
    auto sharedCommit = database.sharedCommit(2);
    // Thirty-two writers on two lanes make works queue and share commits.
    constexpr int kWriters = 32;
    std::vector<int> outcomes(kWriters, -1);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.emplace_back([&, i] {
            // Every third work is refused; its neighbours in the batch still land.
            auto result = sharedCommit.run([i]() -> kit::Expected<void> {
                // Indices 0, 3, …, 30 are refused: 11 of the 32 works.
                if (i % 3 == 0) return refused();
                return {};
            });
            // Each thread writes only its own slot, and every thread is joined before the slots
            // are read.
            outcomes[i] = result ? 1 : 0;
        });
    for (auto& writer : writers)
        writer.join();
    EXPECT_LE(database.mostOpen, 2);
    for (int i = 0; i < kWriters; ++i)
        EXPECT_EQ(outcomes[i], i % 3 == 0 ? 0 : 1) << "work " << i;
}

TEST(ParallelGroupCommit, ACommitThatFailsOrThrowsAnswersEveryWorkWithAnError) {
    // Each failure mode gets a fresh database, so the flags of one pass never reach the other.
    for (const bool throws : {false, true}) {
        FakeDatabase database;
        database.commitFails = !throws;
        database.commitThrows = throws;
        auto sharedCommit = database.sharedCommit(1);
        std::atomic<int> answeredOk{0};
        std::atomic<int> answeredError{0};
        std::vector<std::thread> writers;
        for (int i = 0; i < 8; ++i)
            writers.emplace_back([&] {
                auto result = sharedCommit.run([]() -> kit::Expected<void> { return {}; });
                // Chooses the counter from the result, then increments it.
                ++(result ? answeredOk : answeredError);
            });
        for (auto& writer : writers)
            writer.join();
        EXPECT_EQ(answeredOk, 0) << (throws ? "throwing" : "failing") << " commit";
        EXPECT_EQ(answeredError, 8) << (throws ? "throwing" : "failing") << " commit";
    }
}

} // namespace
} // namespace velmora::matchd
