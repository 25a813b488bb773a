// How many connections one client address may hold open at once, so a few slow clients cannot take
// every worker. Safe from any thread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velmora::matchd {

class ConnectionCap {
public:
    // A connection let in; it leaves when destroyed.
    class Ticket {
    public:
        Ticket(ConnectionCap& cap, std::string address);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

    private:
        ConnectionCap& cap_;
        std::string address_;
    };

    explicit ConnectionCap(std::size_t perAddress);

    // None when the address holds its share already.
    std::unique_ptr<Ticket> enter(const std::string& address);

private:
    void leave(const std::string& address);

    std::size_t perAddress_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> open_;
};

} // namespace velmora::matchd
