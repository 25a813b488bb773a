#include "server/limits/WaitLimiter.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <string_view>

namespace velmora::matchd {

WaitLimiter::Ticket::Ticket(WaitLimiter& limiter, std::string player, std::string address, std::uint64_t serial)
    : limiter_(limiter)
    , player_(std::move(player))
    , address_(std::move(address))
    , serial_(serial) {}

WaitLimiter::Ticket::~Ticket() {
    std::lock_guard lock(limiter_.mutex_);
    if (!cut_) limiter_.release(*this);
}

WaitLimiter::WaitLimiter(WaitLimits limits, WakePlayer wake)
    : limits_(limits)
    , wake_(std::move(wake)) {}

std::unique_ptr<WaitLimiter::Ticket> WaitLimiter::enter(const std::string& player, const std::string& address) {
    std::unique_ptr<Ticket> ticket;
    std::optional<std::string> cutPlayer;
    {
        std::lock_guard lock(mutex_);
        const auto held = byPlayer_.contains(player) ? byPlayer_.at(player) : 0;
        const auto atAddress = byAddress_.find(address);
        const auto heldAtAddress = atAddress == byAddress_.end() ? 0 : atAddress->second.size();
        if (held >= limits_.perPlayer) return nullptr;
        if (heldAtAddress >= limits_.perAddress) {
            // Only a player with no wait of its own there may take one; the count stays as it was.
            const bool holdsOneThere =
                atAddress != byAddress_.end() &&
                std::ranges::any_of(atAddress->second, [&](const auto& wait) { return wait.second->player_ == player; });
            if (holdsOneThere || heldAtAddress == 0) return nullptr;
            auto* cut = waitToCut(atAddress->second);
            cut->cut_ = true;
            cutPlayer = cut->player_;
            release(*cut);
        } else if (total_ >= limits_.total) {
            return nullptr;
        }
        ticket.reset(new Ticket(*this, player, address, nextSerial_++));
        ++byPlayer_[player];
        byAddress_[address].emplace(ticket->serial_, ticket.get());
        ++total_;
    }
    if (cutPlayer && wake_) wake_(*cutPlayer);
    return ticket;
}

WaitLimiter::Ticket* WaitLimiter::waitToCut(const Waits& waits) {
    std::map<std::string_view, std::size_t> held;
    for (const auto& [serial, wait] : waits)
        ++held[wait->player_];
    const auto most = std::ranges::max(held | std::views::values);
    for (const auto& [serial, wait] : waits)
        if (held[wait->player_] == most) return wait;
    return waits.begin()->second;
}

void WaitLimiter::release(Ticket& ticket) {
    if (auto player = byPlayer_.find(ticket.player_); player != byPlayer_.end() && --player->second == 0)
        byPlayer_.erase(player);
    if (auto address = byAddress_.find(ticket.address_); address != byAddress_.end()) {
        address->second.erase(ticket.serial_);
        if (address->second.empty()) byAddress_.erase(address);
    }
    --total_;
}

} // namespace velmora::matchd
