/*
 * Tracks live waits three ways under one mutex: a count per player, each address's Ticket pointers
 * ordered by serial, and a total. When an address or the total is full, enter may cut another
 * ticket: cut marks it and counts it out at once, and wake_ runs after the lock is dropped so the
 * cut wait can answer. A Ticket's destructor releases it unless it was cut, so each ticket is
 * counted out once.
 */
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
    // cut sets cut_ under this same lock, so the check cannot race with a cut and release a ticket
    // twice.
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
        // A player at its own cap is refused before any cutting is considered.
        if (byPlayer_.contains(player) && byPlayer_.at(player) >= limits_.perPlayer) return nullptr;
        const auto atAddress = byAddress_.find(address);
        if (atAddress != byAddress_.end() && atAddress->second.size() >= limits_.perAddress) {
            cutPlayer = cutWaitFor(player, atAddress->second);
            if (!cutPlayer) return nullptr;
        } else if (limits_.perAddress == 0) {
            return nullptr;
        } else if (total_ >= limits_.total) {
            cutPlayer = cutAcrossAddressesFor(player, address);
            if (!cutPlayer) return nullptr;
        }
        // Serials only grow, which orders each address's waits oldest first. new is used because
        // Ticket's constructor is private.
        ticket.reset(new Ticket(*this, player, address, nextSerial_++));
        ++byPlayer_[player];
        byAddress_[address].emplace(ticket->serial_, ticket.get());
        ++total_;
    }
    // Called outside the lock, so the callback can reach code that takes other locks.
    if (cutPlayer && wake_) wake_(*cutPlayer);
    return ticket;
}

std::optional<std::string> WaitLimiter::cutWaitFor(const std::string& player, const Waits& waits) {
    if (std::ranges::any_of(waits, [&](const auto& wait) { return wait.second->player_ == player; }))
        return std::nullopt;
    auto* toCut = waitToCut(waits);
    if (!toCut) return std::nullopt;
    return cut(*toCut);
}

std::optional<std::string> WaitLimiter::cutAcrossAddressesFor(const std::string& player, const std::string& address) {
    // Only a player holding no wait anywhere may take a place from another address.
    if (byPlayer_.contains(player)) return std::nullopt;
    const auto here = byAddress_.find(address);
    const std::size_t heldHere = here == byAddress_.end() ? 0 : here->second.size();
    const auto biggest = std::ranges::max_element(
        byAddress_, [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    if (biggest == byAddress_.end()) return std::nullopt;
    // An address holding no more than one wait beyond this one keeps its waits: taking one would only
    // make this address the bigger, and the place would go back and forth.
    if (biggest->second.size() <= heldHere + 1)
        return here == byAddress_.end() ? std::nullopt : cutWaitFor(player, here->second);
    auto* toCut = waitToCut(biggest->second);
    // There, every player holds one: the address's oldest wait goes.
    return cut(toCut ? *toCut : *biggest->second.begin()->second);
}

std::string WaitLimiter::cut(Ticket& ticket) {
    ticket.cut_ = true;
    auto cutPlayer = ticket.player_;
    release(ticket); // may erase the address's waits
    return cutPlayer;
}

// Expects a non-empty map; each caller passes a live address's waits, and release erases empty
// ones. Example: serials ordered A, B, A, C give A 2 waits, so A's older wait is answered.
WaitLimiter::Ticket* WaitLimiter::waitToCut(const Waits& waits) {
    std::map<std::string_view, std::size_t> held;
    for (const auto& [serial, wait] : waits)
        ++held[wait->player_];
    const auto most = std::ranges::max(held | std::views::values);
    // Players holding one wait each keep it: cutting among them would only pass the place round and
    // round, each cut player polling again at once.
    if (most < 2) return nullptr;
    for (const auto& [serial, wait] : waits)
        if (held[wait->player_] == most) return wait;
    return nullptr;
}

// Erasing empty entries keeps both maps to live waits, so max_element and waitToCut never see an
// empty address.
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
