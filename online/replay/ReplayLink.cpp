/*
 * Builds the address of the web replay page from a configured replay host, or from the remote
 * match server's location when none is set.
 */
#include "online/replay/ReplayLink.h"

#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/PercentEncoding.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "online/center/OnlineMatchService.h"

namespace velmora {

std::optional<ReplayLink> ReplayLink::fromSettings() {
    std::string host = kit::DeploymentSettings::sharedInstance().string("replayHost");
    // Trailing slashes are cut so the '/' that urlWithParams adds is never doubled.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (!host.empty()) return ReplayLink(host);
    // The match server serves the page beside the replays it keeps.
    if (auto remote = std::dynamic_pointer_cast<kit::RemoteMatchService>(OnlineMatchService::sharedInstance()))
        return ReplayLink(remote->location() + "/replay");
    return std::nullopt;
}

std::string ReplayLink::urlWithParams(const std::string& identifier, bool inGame,
                                      const std::string& theme) const {
    // A host without a scheme gets https. The identifier goes in the fragment after the page path,
    // and the in-game query is added only when asked for.
    std::string base = host_.find("://") == std::string::npos ? "https://" + host_ : host_;
    std::string query = inGame ? "?ingame=1&theme=" + kit::percentEncoded(theme) : "";
    return base + "/" + query + "#" + kit::percentEncoded(identifier);
}

} // namespace velmora
