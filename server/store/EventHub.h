// Wakes the long polls of a player when an event for that player is added. Safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::matchd {

class EventHub {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // A player's entry goes once nobody has waited on it or signalled it for `idleTime`, so the hub
    // does not grow with every player ever seen.
    explicit EventHub(Duration idleTime = std::chrono::minutes(1));

    // Called for every event added for the player.
    void signal(const std::string& playerID);
    // Read before looking for events, then handed to waitForSignal: a signal in between is not lost.
    std::uint64_t generation(const std::string& playerID);
    // Returns once the player's generation differs from `seen`, at `until`, or when stopped.
    void waitForSignal(const std::string& playerID, std::uint64_t seen, TimePoint until);
    // A look at the player's events that began at generation `seen` took all there were; it stands for
    // this process until `until`, or until the player is signalled.
    void noteLook(const std::string& playerID, std::uint64_t seen, TimePoint until);
    // When the player's last look still stands at generation `seen`, the instant it stops standing.
    std::optional<TimePoint> lookStandsUntil(const std::string& playerID, std::uint64_t seen, TimePoint now);
    // Every wait returns at once, now and later (the server is shutting down).
    void stop();
    bool isStopped();
    // The players it keeps an entry for.
    std::size_t size();

private:
    // Each player's waits sleep on their own condition: a signal wakes only that player's polls,
    // not every poll of the server.
    struct Channel {
        std::uint64_t generation = 0;
        std::condition_variable changed;
        int waiters = 0;
        TimePoint lastUsed;
        // The last look at the player's events: the generation it began at, and until when it stands.
        std::optional<std::uint64_t> lookBegan;
        TimePoint lookStands;
    };
    // Drops the entries idle for longer than the idle time; at most once per idle time.
    void dropIdleChannels(TimePoint now);

    Duration idleTime_;
    std::mutex mutex_;
    std::map<std::string, Channel> channels_;
    TimePoint nextDrop_;
    bool stopped_ = false;
};

} // namespace velmora::matchd
