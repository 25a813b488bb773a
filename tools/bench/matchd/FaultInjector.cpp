/*
 * Picks kill points up front from a seeded generator. Then, on its own thread, it waits for the
 * shared progress counter to reach each point in order, kills and restarts the server, and stays
 * alive until finish is called.
 */
#include "FaultInjector.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace velmora::bench {

FaultInjector::FaultInjector(matchd::MatchdProcess& server, const BenchCounters& counters, int kills,
                             long totalProgress, std::uint64_t seed)
    : server_(server)
    , counters_(counters) {
    std::mt19937_64 random(seed);
    // Distinct points, so the load moves on between two kills.
    std::uniform_int_distribution<long> point(1, std::max(1L, totalProgress - 1));
    std::set<long> points;
    // The try cap ends the draw when fewer distinct points exist than kills, so killPoints_ may
    // hold fewer than asked.
    for (int tries = 0; static_cast<int>(points.size()) < kills && tries < kills * 100; ++tries)
        points.insert(point(random));
    killPoints_.assign(points.begin(), points.end());
    std::uniform_int_distribution<int> delay(0, 5000);
    for (std::size_t i = 0; i < killPoints_.size(); ++i)
        delaysMicroseconds_.push_back(delay(random));
}

FaultInjector::~FaultInjector() {
    finish();
}

void FaultInjector::start() {
    thread_ = std::thread([this] { run(); });
}

void FaultInjector::finish() {
    finished_ = true;
    if (thread_.joinable()) thread_.join();
}

void FaultInjector::run() {
    for (std::size_t i = 0; i < killPoints_.size(); ++i) {
        while (!finished_ && counters_.progress < killPoints_[i])
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (finished_) return;
        std::this_thread::sleep_for(std::chrono::microseconds(delaysMicroseconds_[i]));
        server_.kill();
        ++kills_;
        if (auto restarted = server_.restart(); !restarted) {
            std::fprintf(stderr, "matchd bench: %s\n", restarted.error().message.c_str());
            restartFailed_ = true;
            return;
        }
    }
    // The server dies with the thread that started it: this one stays until the load is over.
    while (!finished_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace velmora::bench
