#pragma once

#include <functional>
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

    // The one in the hub's slot, made with the defaults on first request. A shared pointer, as every
    // slot hands out: `install` swaps it while the program runs, and an export may still hold the old.
    static std::shared_ptr<ReplayEnvironment> sharedInstance();
    // Puts an environment in the hub's slot (null goes back to the defaults). A new environment
    // without a theme source takes over the one in place, so that installing the online answers
    // does not lose the theme.
    static void install(std::shared_ptr<ReplayEnvironment> environment);

    // Where the theme's export name comes from: the theme handler, wired at start-up.
    using ThemeSource = std::function<std::optional<std::string>()>;
    void setThemeSource(ThemeSource source) { themeSource_ = std::move(source); }

    // The current theme's name without its leading number: the theme source's answer, else
    // "green-orange-light" (the default theme); nothing while the source knows no theme.
    virtual std::optional<std::string> themeExportString() const;
    // Whether an online game's match was made by the signed-in local player (its theme then travels).
    virtual bool isCreatedByLocalPlayer(const BaseGame& game) const;
    // Whether the player is an online player, named in the document by its alias.
    virtual bool isOnlinePlayer(const Player& player) const;
    // The alias of an online player, once its player is loaded.
    virtual std::optional<std::string> onlineAlias(const Player& player) const;

private:
    ThemeSource themeSource_;
};

} // namespace velmora
