#pragma once

#include <optional>
#include <string>

namespace velmora {

/// The address of the replay page for a replay identifier on the replay web host.
class ReplayLink {
public:
    /// The host from the deployment settings ("replayHost"); without one, the page of the match
    /// server the program plays on; none for the embedded service.
    static std::optional<ReplayLink> fromSettings();
    explicit ReplayLink(std::string host)
        : host_(std::move(host)) {}

    /// "https://<host>/<query>#<identifier>": the query is "?ingame=1&theme=<theme>" for the page
    /// shown inside the program and empty for a shared link. A host written with its scheme
    /// ("http://127.0.0.1:8080") keeps it.
    std::string urlWithParams(const std::string& identifier, bool inGame, const std::string& theme) const;

private:
    std::string host_;
};

} // namespace velmora
