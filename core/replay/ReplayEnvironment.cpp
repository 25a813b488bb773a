/*
 * Holds the default answers of the replay environment, kept in the services hub's slot. The theme
 * name comes from an installed source or falls back to the default theme, and every online
 * question answers as if there were no online play.
 */
#include "core/replay/ReplayEnvironment.h"

#include "core/services/Services.h"

namespace velmora {

namespace {
// The default theme's name without its leading number.
constexpr const char* defaultThemeExportString = "green-orange-light";
} // namespace

std::shared_ptr<ReplayEnvironment> ReplayEnvironment::sharedInstance() {
    return Services::shared<ReplayEnvironment>([] { return std::make_shared<ReplayEnvironment>(); });
}

void ReplayEnvironment::install(std::shared_ptr<ReplayEnvironment> environment) {
    // Before the slot is replaced, the theme source is copied from the environment now in it. A
    // null environment skips the copy.
    if (environment && !environment->themeSource_) environment->themeSource_ = sharedInstance()->themeSource_;
    Services::replace<ReplayEnvironment>(std::move(environment));
}

std::optional<std::string> ReplayEnvironment::themeExportString() const {
    if (themeSource_) return themeSource_();
    return defaultThemeExportString;
}

bool ReplayEnvironment::isCreatedByLocalPlayer(const BaseGame&) const {
    return false;
}

bool ReplayEnvironment::isOnlinePlayer(const Player&) const {
    return false;
}

std::optional<std::string> ReplayEnvironment::onlineAlias(const Player&) const {
    return std::nullopt;
}

} // namespace velmora
