#include "server/store/EventHub.h"

namespace velmora::matchd {

EventHub::EventHub(Duration idleTime)
    : idleTime_(idleTime)
    , nextDrop_(std::chrono::steady_clock::now() + idleTime) {}

void EventHub::dropIdleChannels(TimePoint now) {
    if (now < nextDrop_) return;
    nextDrop_ = now + idleTime_;
    // A poll reads the generation and then waits within moments: an entry idle this long has no poll
    // between the two.
    std::erase_if(channels_, [&](const auto& entry) {
        return entry.second.waiters == 0 && now - entry.second.lastUsed >= idleTime_;
    });
}

void EventHub::signal(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    dropIdleChannels(now);
    auto& channel = channels_[playerID];
    ++channel.generation;
    channel.lastUsed = now;
    if (channel.waiters > 0) channel.changed.notify_all();
}

std::size_t EventHub::size() {
    std::lock_guard lock(mutex_);
    return channels_.size();
}

std::uint64_t EventHub::generation(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    auto found = channels_.find(playerID);
    return found == channels_.end() ? 0 : found->second.generation;
}

void EventHub::waitForSignal(const std::string& playerID, std::uint64_t seen, TimePoint until) {
    std::unique_lock lock(mutex_);
    // Map nodes stay put, and a channel with waiters is never dropped, so it outlives the wait.
    auto& channel = channels_[playerID];
    ++channel.waiters;
    channel.changed.wait_until(lock, until, [&] { return stopped_ || channel.generation != seen; });
    --channel.waiters;
    channel.lastUsed = std::chrono::steady_clock::now();
}

void EventHub::noteLook(const std::string& playerID, std::uint64_t seen, TimePoint until) {
    std::lock_guard lock(mutex_);
    auto& channel = channels_[playerID];
    // Of two looks at once, the one that began later speaks for more.
    if (channel.lookBegan && *channel.lookBegan > seen) return;
    channel.lookBegan = seen;
    channel.lookStands = until;
    channel.lastUsed = std::chrono::steady_clock::now();
}

std::optional<EventHub::TimePoint> EventHub::lookStandsUntil(const std::string& playerID, std::uint64_t seen,
                                                             TimePoint now) {
    std::lock_guard lock(mutex_);
    auto found = channels_.find(playerID);
    if (found == channels_.end()) return std::nullopt;
    const auto& channel = found->second;
    if (channel.lookBegan != seen || channel.generation != seen || now >= channel.lookStands) return std::nullopt;
    return channel.lookStands;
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
