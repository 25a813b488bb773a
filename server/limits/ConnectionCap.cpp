/*
 * Counts open connections per address in a map under one mutex. enter adds one and hands out a
 * Ticket, and the Ticket's destructor calls leave to take it away again.
 */
#include "server/limits/ConnectionCap.h"

namespace velmora::matchd {

ConnectionCap::Ticket::Ticket(ConnectionCap& cap, std::string address)
    : cap_(cap)
    , address_(std::move(address)) {}

ConnectionCap::Ticket::~Ticket() {
    cap_.leave(address_);
}

ConnectionCap::ConnectionCap(std::size_t perAddress)
    : perAddress_(perAddress) {}

std::unique_ptr<ConnectionCap::Ticket> ConnectionCap::enter(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto& open = open_[address];
    // A refused entry leaves the count as it was, so no Ticket exists for it and nothing is given
    // back later.
    if (open >= perAddress_) return nullptr;
    ++open;
    return std::make_unique<Ticket>(*this, address);
}

void ConnectionCap::leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto found = open_.find(address);
    if (found == open_.end()) return;
    // Erasing at zero keeps the map from growing with addresses that no longer hold connections.
    if (--found->second == 0) open_.erase(found);
}

} // namespace velmora::matchd
