#pragma once

#include <memory>
#include <optional>
#include <string>

namespace velmora {

class BaseGame;
class Player;

// What the replay document learns from above the game core: the theme's export name (theme handler)
// and who is who online (online centre, online players). The layers that know install their own
// through the hub; until then these answers are those of a program with the default theme and no
// online play.
class ReplayEnvironment {
public:
    virtual ~ReplayEnvironment() = default;

    // The one in the hub's slot, made with the defaults on first request.
    static std::shared_ptr<ReplayEnvironment> shared();
    // Puts an environment in the hub's slot (null goes back to the defaults).
    static void install(std::shared_ptr<ReplayEnvironment> environment);

    // The current theme's name without its leading number ("green-orange-light" for the default);
    // nothing while no theme is known.
    virtual std::optional<std::string> themeExportString() const;
    // Whether an online game's match was made by the signed-in local player (its theme then travels).
    virtual bool isCreatedByLocalPlayer(const BaseGame& game) const;
    // Whether the player is a Game Center player, named in the document by its alias.
    virtual bool isOnlinePlayer(const Player& player) const;
    // The Game Center alias of an online player, once its player is loaded.
    virtual std::optional<std::string> onlineAlias(const Player& player) const;
};

} // namespace velmora
