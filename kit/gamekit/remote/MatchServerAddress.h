// The address of a match server as the setting gives it: "http(s)://host[:port]".
#pragma once

#include "kit/foundation/Expected.h"

#include <string>

namespace kit {

struct MatchServerAddress {
    // Scheme, host and port, with no trailing slash.
    std::string text;
    std::string host;
    bool isSecure = false;

    // Anything beyond scheme, host and port (a path, a user, a query) is refused.
    static Expected<MatchServerAddress> parse(const std::string& setting);
    // Only this computer can reach it, so plain HTTP does not travel the network.
    bool isLoopback() const;
};

} // namespace kit
