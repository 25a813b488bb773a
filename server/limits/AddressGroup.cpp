/*
 * Turns a client address in text into its limit key by parsing it as IPv6. IPv4-mapped addresses
 * come back as dotted IPv4 and other IPv6 addresses as their /64. Text without a colon, or that
 * does not parse, comes back unchanged.
 */
#include "server/limits/AddressGroup.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace velmora::matchd {

std::string AddressGroup::of(const std::string& address) {
    in6_addr v6{};
    if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        in_addr v4{};
        std::memcpy(&v4, v6.s6_addr + 12, sizeof v4);
        return ::inet_ntop(AF_INET, &v4, text, sizeof text) ? std::string(text) : address;
    }
    // Zeroes the low 64 bits, so 2001:db8:1:2:aa::1 becomes "2001:db8:1:2::/64".
    std::memset(v6.s6_addr + 8, 0, 8);
    return ::inet_ntop(AF_INET6, &v6, text, sizeof text) ? std::string(text) + "/64" : address;
}

} // namespace velmora::matchd
