#pragma once

#include "core/replay/ReplayEnvironment.h"

namespace velmora {

/// Who is who in an online game's replay: the match's creator, and the service's players by alias.
class OnlineReplayEnvironment : public ReplayEnvironment {
public:
    bool isCreatedByLocalPlayer(const BaseGame& game) const override;
    bool isOnlinePlayer(const Player& player) const override;
    /// None until the service's player is loaded.
    std::optional<std::string> onlineAlias(const Player& player) const override;
};

} // namespace velmora
