// The key per-address limits count a client under: an IPv4 address as it is, and an IPv6 address by
// its /64 network, since one subscriber is commonly given a whole /64 and could take a fresh address
// for every request.
#pragma once

#include <string>

namespace velmora::matchd {

class AddressGroup {
public:
    // "2001:db8:1:2::/64" for any address in that network; an IPv4 address (also written IPv4-mapped,
    // "::ffff:192.0.2.1") as plain IPv4; anything else as given.
    static std::string of(const std::string& address);
};

} // namespace velmora::matchd
