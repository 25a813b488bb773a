// Runs a piece of work every interval on its own thread until stopped (the time-out sweep).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::matchd {

class SweepTimer {
public:
    SweepTimer(double intervalSeconds, std::function<void()> work);
    // Stops and joins; a sweep under way finishes first.
    ~SweepTimer();
    SweepTimer(const SweepTimer&) = delete;
    SweepTimer& operator=(const SweepTimer&) = delete;

    void stop();

private:
    void loop();

    double interval_;
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::thread thread_;
};

} // namespace velmora::matchd
