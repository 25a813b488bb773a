// How many long polls may wait at once: a few per player, some per client address, and in all fewer
// than the server's workers, so waiting clients never leave the server without a worker to answer.
// Safe from any thread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velmora::matchd {

struct WaitLimits {
    std::size_t perPlayer = 2;
    std::size_t perAddress = 32;
    std::size_t total = 128;
};

class WaitLimiter {
public:
    // A wait let in; it leaves when destroyed.
    class Ticket {
    public:
        Ticket(WaitLimiter& limiter, std::string player, std::string address);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

    private:
        WaitLimiter& limiter_;
        std::string player_;
        std::string address_;
    };

    explicit WaitLimiter(WaitLimits limits);

    // Lets a wait in when every count has room; none when one is full.
    std::unique_ptr<Ticket> enter(const std::string& player, const std::string& address);

private:
    void leave(const std::string& player, const std::string& address);

    WaitLimits limits_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> byPlayer_;
    std::map<std::string, std::size_t> byAddress_;
    std::size_t total_ = 0;
};

} // namespace velmora::matchd
