/*
 * Plays a local game to its end, opens its replay from the game-over screen's watch-replay button,
 * watches it through and comes back. The fixture gives each test a fresh replay screen setup and a
 * local replay store, and TearDown clears the game-over helper's replay screen factory and the
 * store again. The test checks that the replay was stored and loaded, that it has as many boards
 * as the game exported, that it stops on the last board, and that back returns to the same
 * game-over screen.
 */
#include "game_screen/gameover/GameOverHelper.h"
#include "game_screen/tests/GameScreenTestSupport.h"
#include "kit/views/Button.h"
#include "online/replay/ReplayPlayerView.h"
#include "online/replay/ReplayViewController.h"
#include "online/tests/ReplayTestSupport.h"
#include "ui/buttons/VLIconButton.h"

#include <algorithm>

namespace velmora::test {
namespace {

class EndToEnd : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        ReplayViewController::install();
        Services::replace<ReplayStore>(local.store);
    }
    void TearDown() override {
        GameOverHelper::setReplayScreenFactory(nullptr);
        Services::replace<ReplayStore>(nullptr);
        GameScreenTest::TearDown();
    }
    // Layout comes first so that the view's frame is current when it is tapped. The second of
    // advance then lets the transition that follows the tap run.
    void tapLaidOut(const kit::View& view) {
        window->layoutIfNeeded();
        tapView(view);
        advance(1);
    }

    LocalReplayStore local{"replay-end-to-end"};
};

TEST_F(EndToEnd, LocalGameToItsReplayAndBack) {
    auto screen = openGame(GameModeLocal);
    auto game = screen->game();
    for (const Move& move : localGame) {
        playMove(*screen, move);
        advance(1.2);
    }
    advance(2);
    auto gameOver = gameOverOnTop();
    ASSERT_TRUE(gameOver);
    const auto& types = gameOver->buttonTypes();
    auto watch = std::find(types.begin(), types.end(), GameOverButtonTypeWatchReplay);
    ASSERT_NE(watch, types.end()) << "a finished game offers its replay";

    // Buttons and buttonTypes are read as parallel lists, so the watch type's position picks its
    // button.
    tapLaidOut(*gameOver->buttons()[static_cast<size_t>(watch - types.begin())]);
    auto replay = std::dynamic_pointer_cast<ReplayViewController>(stack->presentedViewController());
    ASSERT_TRUE(replay);
    advance(1);
    EXPECT_TRUE(replay->isReplayUploaded());
    ASSERT_TRUE(replay->isReplayLoaded());
    EXPECT_TRUE(game->isUploaded());
    // The exported document's board states count the boards the replay must hold.
    const size_t boards = kit::Value(game->exportDictionary())["gameboard_states"].size();
    EXPECT_EQ(replay->playerView()->replay().count(), boards);
    EXPECT_TRUE(std::filesystem::exists(local.objectPath(game->exportIdentifier())));

    // Watched to the end: the king is taken on the last board.
    advance(ReplayPlayerView::kStepInterval * static_cast<double>(boards + 1));
    // The player moves one board per step interval, so boards + 1 intervals are enough to reach
    // the last index. With 5 boards, 6 intervals leave it on index 4.
    EXPECT_EQ(replay->playerView()->currentIndex(), boards - 1);
    std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
    host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "replay-from-game-over.png");

    tapLaidOut(*replay->backButton());
    EXPECT_FALSE(stack->presentedViewController());
    EXPECT_EQ(gameOverOnTop(), gameOver);
}

} // namespace
} // namespace velmora::test
