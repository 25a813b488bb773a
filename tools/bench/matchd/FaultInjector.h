// Kills the server (SIGKILL) at random instants of the load and starts it again on the same
// database: the instants are random points along the load's progress (accounts, matches, turns)
// plus a random few milliseconds, so every kill lands while clients are busy.
#pragma once

#include "BenchCounters.h"
#include "server/testing/MatchdProcess.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace velmora::bench {

class FaultInjector {
public:
    FaultInjector(matchd::MatchdProcess& server, const BenchCounters& counters, int kills, long totalProgress,
                  std::uint64_t seed);
    ~FaultInjector();

    void start();
    // The load is over: no more kills; waits for a restart under way.
    void finish();

    int kills() const { return kills_; }
    bool restartFailed() const { return restartFailed_; }

private:
    void run();

    matchd::MatchdProcess& server_;
    const BenchCounters& counters_;
    std::vector<long> killPoints_;
    std::vector<int> delaysMicroseconds_;
    std::atomic<bool> finished_{false};
    std::atomic<int> kills_{0};
    std::atomic<bool> restartFailed_{false};
    std::thread thread_;
};

} // namespace velmora::bench
