// The address of a match server as the setting gives it: "http(s)://host[:port]".
#pragma once

#include "kit/foundation/Expected.h"

#include <optional>
#include <string>

namespace kit {

// The errors of a refused address: their codes say which rule it broke, so a screen can say it.
inline constexpr const char* kMatchServerAddressErrorDomain = "VelmoraOnlineAddress";

enum class MatchServerAddressProblem : int {
    NotHttp = 1,
    NotJustHostAndPort = 2,
    NoValidHost = 3,
    // Plain http to another computer would send passwords readable on the way.
    PlainHttpAcrossNetwork = 4,
};

struct MatchServerAddress {
    // Scheme, host and port, with no trailing slash.
    std::string text;
    std::string host;
    bool isSecure = false;

    // Anything beyond scheme, host and port (a path, a user, a query) is refused.
    static Expected<MatchServerAddress> parse(const std::string& setting);
    // An address that passwords may be sent to: plain http only to this computer, unless allowed.
    static Expected<MatchServerAddress> parseForSignIn(const std::string& setting, bool allowPlainHttp);
    static std::optional<MatchServerAddressProblem> problemOf(const Error& error);
    // Only this computer can reach it, so plain HTTP does not travel the network.
    bool isLoopback() const;
};

} // namespace kit
