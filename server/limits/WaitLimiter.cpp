#include "server/limits/WaitLimiter.h"

namespace velmora::matchd {

namespace {

void decrease(std::map<std::string, std::size_t>& counts, const std::string& key) {
    auto found = counts.find(key);
    if (found != counts.end() && --found->second == 0) counts.erase(found);
}

} // namespace

WaitLimiter::Ticket::Ticket(WaitLimiter& limiter, std::string player, std::string address)
    : limiter_(limiter)
    , player_(std::move(player))
    , address_(std::move(address)) {}

WaitLimiter::Ticket::~Ticket() {
    limiter_.leave(player_, address_);
}

WaitLimiter::WaitLimiter(WaitLimits limits)
    : limits_(limits) {}

std::unique_ptr<WaitLimiter::Ticket> WaitLimiter::enter(const std::string& player, const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        auto& ofPlayer = byPlayer_[player];
        auto& ofAddress = byAddress_[address];
        if (ofPlayer >= limits_.perPlayer || ofAddress >= limits_.perAddress || total_ >= limits_.total) {
            if (ofPlayer == 0) byPlayer_.erase(player);
            if (ofAddress == 0) byAddress_.erase(address);
            return nullptr;
        }
        ++ofPlayer;
        ++ofAddress;
        ++total_;
    }
    return std::make_unique<Ticket>(*this, player, address);
}

void WaitLimiter::leave(const std::string& player, const std::string& address) {
    std::lock_guard lock(mutex_);
    decrease(byPlayer_, player);
    decrease(byAddress_, address);
    --total_;
}

} // namespace velmora::matchd
