#include "app/shell/ProgramWiring.h"

#include "ai/player/AIPlayer.h"
#include "core/replay/ReplayEnvironment.h"
#include "online/replay/ReplayViewController.h"
#include "ui/style/ThemeHandler.h"

#include <optional>
#include <string>

namespace velmora {

void ProgramWiring::install() {
    // Games against the computer need their opponent's maker before any game is made or read.
    AIPlayer::install();
    // The game-over screen and popup open replays through the online layer.
    ReplayViewController::install();
    // Replay documents name the theme the player chose.
    ReplayEnvironment::sharedInstance()->setThemeSource([]() -> std::optional<std::string> {
        std::string name = ThemeHandler::sharedInstance()->themeExportString();
        if (name.empty()) return std::nullopt;
        return name;
    });
}

} // namespace velmora
