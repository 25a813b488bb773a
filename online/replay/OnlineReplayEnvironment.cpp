/*
 * Answers a replay's questions about players by checking whether the game and players are the
 * online kinds. Anything else counts as not created here and as having no alias.
 */
#include "online/replay/OnlineReplayEnvironment.h"

#include "online/game/OnlineGame.h"
#include "online/game/OnlinePlayer.h"

namespace velmora {

bool OnlineReplayEnvironment::isCreatedByLocalPlayer(const BaseGame& game) const {
    const auto* online = dynamic_cast<const OnlineGame*>(&game);
    return online && online->isCurrentPlayerCreator();
}

bool OnlineReplayEnvironment::isOnlinePlayer(const Player& player) const {
    return dynamic_cast<const OnlinePlayer*>(&player) != nullptr;
}

std::optional<std::string> OnlineReplayEnvironment::onlineAlias(const Player& player) const {
    const auto* online = dynamic_cast<const OnlinePlayer*>(&player);
    // An OnlinePlayer whose service player is not loaded yet has no alias.
    if (!online || !online->gkPlayer()) return std::nullopt;
    return online->alias();
}

} // namespace velmora
