#include "server/store/EventHub.h"

namespace velmora::matchd {

void EventHub::signal(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    auto& channel = channels_[playerID];
    ++channel.generation;
    if (channel.waiters > 0) channel.changed.notify_all();
}

std::uint64_t EventHub::generation(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    auto found = channels_.find(playerID);
    return found == channels_.end() ? 0 : found->second.generation;
}

void EventHub::waitForSignal(const std::string& playerID, std::uint64_t seen, TimePoint until) {
    std::unique_lock lock(mutex_);
    // Map nodes stay put, so the channel outlives the wait (channels are never erased).
    auto& channel = channels_[playerID];
    ++channel.waiters;
    channel.changed.wait_until(lock, until, [&] { return stopped_ || channel.generation != seen; });
    --channel.waiters;
}

void EventHub::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (auto& [player, channel] : channels_)
        channel.changed.notify_all();
}

bool EventHub::isStopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
}

} // namespace velmora::matchd
