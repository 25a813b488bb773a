#include "ai/player/AIPlayer.h"
#include "app/shell/AppDelegate.h"
#include "core/replay/ReplayEnvironment.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "kit/foundation/Value.h"
#include "kit/host/HeadlessHost.h"
#include "ui/style/ThemeHandler.h"

#include <gtest/gtest.h>

namespace {

TEST(AppDelegate, GamesAgainstTheComputerGetTheirOpponentOnceLaunched) {
    kit::HeadlessHost host;
    ASSERT_TRUE(host.launch(std::make_shared<velmora::AppDelegate>()));
    auto game = velmora::Game::make(velmora::GameModeAI, false, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<velmora::AIPlayer>(game->player2()));
    EXPECT_FALSE(std::dynamic_pointer_cast<velmora::AIPlayer>(game->player1()));
}

TEST(AppDelegate, ReplayDocumentsNameTheThemeThePlayerChose) {
    kit::HeadlessHost host;
    ASSERT_TRUE(host.launch(std::make_shared<velmora::AppDelegate>()));
    auto themes = velmora::Services::themeHandler();
    const struct {
        const char* theme;
        const char* exported;
    } cases[] = {{velmora::ThemeHandler::kHiddenTheme, "blue-green-dark"},
                 {velmora::ThemeHandler::kDefaultTheme, "green-orange-light"}};
    for (const auto& c : cases) {
        themes->setTheme(std::string(c.theme));
        auto game = velmora::Game::make(velmora::GameModeLocal);
        EXPECT_EQ(kit::Value(game->exportDictionary())["theme"].asString(), c.exported) << c.theme;
    }
    velmora::ReplayEnvironment::install(nullptr);
}

} // namespace
