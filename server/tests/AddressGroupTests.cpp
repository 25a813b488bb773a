/*
 * Checks AddressGroup::of against a table: IPv6 addresses map to their /64 network in lower case,
 * and IPv4-mapped ones to the plain IPv4 address. IPv4 addresses, text that is no address and the
 * empty string come back unchanged.
 */
#include "server/limits/AddressGroup.h"

#include <gtest/gtest.h>

namespace velmora::matchd {
namespace {

TEST(AddressGroupTest, IPv6AddressesCountByTheirNetworkAndIPv4OnesAsThey) {
    const struct {
        const char* address;
        const char* group;
    } cases[] = {
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"192.0.2.1", "192.0.2.1"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressGroup::of(c.address), c.group) << c.address;
}

} // namespace
} // namespace velmora::matchd
