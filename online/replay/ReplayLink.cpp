#include "online/replay/ReplayLink.h"

#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/PercentEncoding.h"


namespace velmora {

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
    std::string query = inGame ? "?ingame=1&theme=" + kit::percentEncoded(theme) : "";
    return base + "/" + query + "#" + kit::percentEncoded(identifier);
}

} // namespace velmora
