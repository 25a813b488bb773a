#include <gtest/gtest.h>

#include "ai/player/AIPlayer.h"
#include "app/shell/AppDelegate.h"
#include "core/store/Game.h"
#include "kit/host/HeadlessHost.h"

namespace {

TEST(AppDelegate, GamesAgainstTheComputerGetTheirOpponentOnceLaunched) {
    kit::HeadlessHost host;
    ASSERT_TRUE(host.launch(std::make_shared<velmora::AppDelegate>()));
    auto game = velmora::Game::make(velmora::GameModeAI, false, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<velmora::AIPlayer>(game->player2()));
    EXPECT_FALSE(std::dynamic_pointer_cast<velmora::AIPlayer>(game->player1()));
}

} // namespace
