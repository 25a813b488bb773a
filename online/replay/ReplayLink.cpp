#include "online/replay/ReplayLink.h"

#include "kit/foundation/DeploymentSettings.h"

#include <cctype>

namespace velmora {

namespace {
std::string percentEncoded(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}
} // namespace

std::optional<ReplayLink> ReplayLink::fromSettings() {
    std::string host = kit::DeploymentSettings::shared().string("replayHost");
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty()) return std::nullopt;
    return ReplayLink(host);
}

std::string ReplayLink::urlWithParams(const std::string& identifier, bool inGame,
                                      const std::string& theme) const {
    std::string base = host_.find("://") == std::string::npos ? "https://" + host_ : host_;
    std::string query = inGame ? "?ingame=1&theme=" + percentEncoded(theme) : "";
    return base + "/" + query + "#" + percentEncoded(identifier);
}

} // namespace velmora
