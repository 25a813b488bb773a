/*
 * Calls the work once per interval on its own thread, sleeping on a condition variable so that
 * stop() ends the wait at once instead of after the interval.
 */
#include "server/matches/SweepTimer.h"

#include <algorithm>
#include <chrono>

namespace velmora::matchd {

SweepTimer::SweepTimer(double intervalSeconds, std::function<void()> work)
    : interval_(intervalSeconds)
    , work_(std::move(work))
    , thread_([this] { loop(); }) {}

SweepTimer::~SweepTimer() {
    stop();
}

void SweepTimer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    // The join is skipped when the work itself calls stop(), because a thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void SweepTimer::loop() {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(interval_));
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(mutex_);
    while (!stopping_.wait_until(lock, next, [this] { return stopped_; })) {
        lock.unlock();
        work_();
        lock.lock();
        // After an overrun, the next sweep starts now rather than replaying each missed period.
        next = std::max(next + period, std::chrono::steady_clock::now());
    }
}

} // namespace velmora::matchd
