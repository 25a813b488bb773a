#include "app/shell/AppDelegate.h"

#include "ai/player/AIPlayer.h"
#include "core/replay/ReplayEnvironment.h"
#include "core/services/Services.h"
#include "core/store/GameMode.h"
#include "game_screen/screens/GameViewController.h"
#include "kit/host/Application.h"
#include "kit/views/Screen.h"
#include "kit/views/Window.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/style/ThemeHandler.h"

namespace velmora {

bool AppDelegate::didFinishLaunching(kit::Application& application) {
    // Games against the computer need their opponent's maker before any game is made or read.
    AIPlayer::install();
    // Replay documents name the theme the player chose.
    ReplayEnvironment::shared()->setThemeSource([]() -> std::optional<std::string> {
        std::string name = Services::themeHandler()->themeExportString();
        if (name.empty()) return std::nullopt;
        return name;
    });
    application.setStatusBarHidden(true);
    window_ = std::make_shared<kit::Window>(kit::Screen::main().bounds());
    window_->setBackgroundColor(kit::Color::black());
    container_ = std::make_shared<kit::View>();
    window_->setRootView(container_);
    window_->makeKeyAndVisible();
    showFirstScreen();
    return true;
}

void AppDelegate::showFirstScreen() {
    // Until the home screen exists, the program opens straight into a game against the computer.
    constexpr std::uint64_t kMediumLevel = 1;
    auto game = GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(GameModeAI, false,
                                                                                      kMediumLevel, 0.4);
    auto stack = VLNavigationViewController::initWithRootViewController(game);
    window_->setRootViewController(stack);
    // A root screen gets no push: it makes its entrance here.
    VLViewControllerTransitionProtocol::sendWillTransitionForward(game.get(), true, 0, std::nullopt);
    VLViewControllerTransitionProtocol::sendDidTransitionForward(game.get(), true);
}

} // namespace velmora
