// How many long polls may wait at once: a few per player, some per client address, and in all fewer
// than the server's workers, so waiting clients never leave the server without a worker to answer.
// Players behind one address share it: one who holds no wait there when it is full still gets one,
// cut from the player holding the most there (when that is more than one), so accounts holding several
// waits each cannot shut the others out. Addresses share the total the same way: when every place is
// taken, a player holding none gets the oldest wait of the address holding the most.
// Safe from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::matchd {

struct WaitLimits {
    std::size_t perPlayer = 2;
    std::size_t perAddress = 32;
    std::size_t total = 128;
};

class WaitLimiter {
public:
    // A wait let in; it leaves when destroyed, or at once when cut for another player.
    class Ticket {
    public:
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

        // Given up for another player of its address: answer the wait now, as one that ran out.
        bool isCut() const { return cut_.load(); }

    private:
        friend class WaitLimiter;
        Ticket(WaitLimiter& limiter, std::string player, std::string address, std::uint64_t serial);

        WaitLimiter& limiter_;
        std::string player_;
        std::string address_;
        std::uint64_t serial_;
        std::atomic<bool> cut_ = false;
    };

    // Told, outside the limiter's lock, the player whose wait was just cut, so that wait wakes.
    using WakePlayer = std::function<void(const std::string& player)>;

    WaitLimiter(WaitLimits limits, WakePlayer wake = {});

    // Lets a wait in when every count has room, or when only a full address or the full total stands
    // in the way of a player holding none; none otherwise.
    std::unique_ptr<Ticket> enter(const std::string& player, const std::string& address);

private:
    // An address's waits by serial: oldest first.
    using Waits = std::map<std::uint64_t, Ticket*>;

    // At a full address, makes room for a player holding no wait there by cutting one: the player
    // whose wait was cut, none when the player holds one there already.
    std::optional<std::string> cutWaitFor(const std::string& player, const Waits& waits);
    // With every place taken, makes room for a player holding no wait anywhere by cutting one from
    // the address holding the most (from its player holding the most, else its oldest wait), when
    // that address holds at least two more than the player's own; else as at a full address.
    std::optional<std::string> cutAcrossAddressesFor(const std::string& player, const std::string& address);
    // Counts `ticket` out and marks it cut; answers its player.
    std::string cut(Ticket& ticket);
    // The oldest wait of the player holding the most waits at the address; none when nobody there
    // holds more than one.
    static Ticket* waitToCut(const Waits& waits);
    void release(Ticket& ticket);

    WaitLimits limits_;
    WakePlayer wake_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> byPlayer_;
    std::map<std::string, Waits> byAddress_;
    std::size_t total_ = 0;
    std::uint64_t nextSerial_ = 0;
};

} // namespace velmora::matchd
