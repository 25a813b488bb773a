#include "app/home/GameMatchID.h"

#include "core/store/Game.h"
#include "game_screen/screens/OnlineMatchGame.h"

namespace velmora {

std::optional<std::string> matchIDOfGame(const Game& game) {
    if (game.mode() != GameModeOnline) return std::nullopt;
    if (const auto* online = dynamic_cast<const OnlineMatchGame*>(&game)) return online->matchID();
    // An online game known only from its store record carries its match in its identifier.
    return game.identifier();
}

} // namespace velmora
