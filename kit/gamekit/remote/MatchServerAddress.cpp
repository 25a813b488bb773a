#include "kit/gamekit/remote/MatchServerAddress.h"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

Error badAddress(const std::string& setting, MatchServerAddressProblem problem) {
    const char* why = "";
    switch (problem) {
    case MatchServerAddressProblem::NotHttp:
        why = "is not an http(s) address";
        break;
    case MatchServerAddressProblem::NotJustHostAndPort:
        why = "has more than a host and a port";
        break;
    case MatchServerAddressProblem::NoValidHost:
        why = "has no valid host";
        break;
    case MatchServerAddressProblem::PlainHttpAcrossNetwork:
        why = "is plain http to another computer";
        break;
    }
    return Error{kMatchServerAddressErrorDomain, static_cast<int>(problem),
                 "The Velmora Online address \"" + setting + "\" " + why};
}

// Accepts one to five digits valued 1 to 65535: "8080" and "08080" pass, while "0" and "65536"
// fail. The length limit is checked first, which keeps stoi within range.
bool isPort(const std::string& text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }) &&
           std::stoi(text) > 0 && std::stoi(text) <= 65535;
}

bool isHostCharacter(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.';
}

} // namespace

Expected<MatchServerAddress> MatchServerAddress::parse(const std::string& setting) {
    MatchServerAddress address;
    std::string rest;
    if (setting.starts_with("https://")) {
        address.isSecure = true;
        rest = setting.substr(8);
    } else if (setting.starts_with("http://")) {
        rest = setting.substr(7);
    } else {
        return badAddress(setting, MatchServerAddressProblem::NotHttp);
    }
    if (rest.ends_with('/')) rest.pop_back();
    if (rest.find_first_of("/?#@") != std::string::npos)
        return badAddress(setting, MatchServerAddressProblem::NotJustHostAndPort);
    std::string port;
    // Bracketed hosts hold IPv6 literals: "[::1]:8080" gives host "::1". Only hex digits, colons
    // and dots are allowed inside the brackets.
    if (rest.starts_with('[')) {
        auto close = rest.find(']');
        if (close == std::string::npos) return badAddress(setting, MatchServerAddressProblem::NoValidHost);
        address.host = rest.substr(1, close - 1);
        auto after = rest.substr(close + 1);
        if (!after.empty() && (after[0] != ':' || !isPort(after.substr(1))))
            return badAddress(setting, MatchServerAddressProblem::NotJustHostAndPort);
        if (address.host.empty() ||
            !std::all_of(address.host.begin(), address.host.end(),
                         [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }))
            return badAddress(setting, MatchServerAddressProblem::NoValidHost);
    } else {
        auto colon = rest.find(':');
        address.host = rest.substr(0, colon);
        // Everything before the first colon is the host, so a bare IPv6 address without brackets
        // fails as a bad port.
        if (colon != std::string::npos && !isPort(rest.substr(colon + 1)))
            return badAddress(setting, MatchServerAddressProblem::NotJustHostAndPort);
        if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), isHostCharacter))
            return badAddress(setting, MatchServerAddressProblem::NoValidHost);
    }
    address.text = setting.substr(0, setting.size() - (setting.ends_with('/') ? 1 : 0));
    return address;
}

Expected<MatchServerAddress> MatchServerAddress::parseForSignIn(const std::string& setting,
                                                                bool allowPlainHttp) {
    auto address = parse(setting);
    // Errors from parse pass through unchanged; only a well-formed plain http address to a
    // non-loopback host is turned away.
    if (address && !address->isSecure && !address->isLoopback() && !allowPlainHttp)
        return badAddress(setting, MatchServerAddressProblem::PlainHttpAcrossNetwork);
    return address;
}

std::optional<MatchServerAddressProblem> MatchServerAddress::problemOf(const Error& error) {
    // Errors from any other domain give none, so callers may test any error.
    if (error.domain != kMatchServerAddressErrorDomain) return std::nullopt;
    return static_cast<MatchServerAddressProblem>(error.code);
}

bool MatchServerAddress::isLoopback() const {
    std::string lower = host;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "localhost" || lower == "::1") return true;
    // 127.0.0.0/8, written as four numbers.
    if (!lower.starts_with("127.")) return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= lower.size()) {
        auto dot = lower.find('.', start);
        auto part = lower.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

} // namespace kit
