// What all bench players count together while the load runs.
#pragma once

#include <atomic>

namespace velmora::bench {

struct BenchCounters {
    // Accounts made, matches opened and turns accepted: the fault run kills the server along it.
    std::atomic<long> progress{0};
    std::atomic<long> turnsAccepted{0};
    std::atomic<long> refusedStale{0};
    // Requests sent again because no answer came.
    std::atomic<long> retries{0};
    // Answers that were the server's per-address connection cap closing the connection.
    std::atomic<long> refusedConnections{0};
    // Answers a sound server never gives; each ends its player.
    std::atomic<long> failures{0};
};

} // namespace velmora::bench
