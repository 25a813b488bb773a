/*
 * Keeps a generation counter for each player that signal bumps, so a waiter can tell whether
 * anything happened since it last looked. All state sits under one mutex. Waiters block on a
 * condition variable until their player's counter differs from the value they saw, the deadline
 * passes or stop is called.
 */
#include "server/EventHub.h"

namespace velmora::matchd {

void EventHub::signal(const std::string& playerID) {
    {
        std::lock_guard lock(mutex_);
        // A player never signalled reads as generation 0, so the first signal makes it 1 and a
        // waiter that saw 0 wakes.
        ++generations_[playerID];
    }
    changed_.notify_all();
}

std::uint64_t EventHub::generation(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    auto found = generations_.find(playerID);
    return found == generations_.end() ? 0 : found->second;
}

void EventHub::waitForSignal(const std::string& playerID, std::uint64_t seen, TimePoint until) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, until, [&] {
        if (stopped_) return true;
        auto found = generations_.find(playerID);
        return found != generations_.end() && found->second != seen;
    });
}

void EventHub::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool EventHub::isStopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
}

} // namespace velmora::matchd
