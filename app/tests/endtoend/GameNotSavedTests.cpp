#include "app/home/GamesMenuDataSource.h"
#include "app/home/LocalGameCell.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "core/board/TilePosition.h"
#include "core/game/GameRuler.h"
#include "core/store/GameStore.h"
#include "game_screen/screens/GameViewController.h"
#include "kit/views/Label.h"
#include "kit/views/NavigationController.h"
#include "ui/lists/VLCollectionView.h"
#include "ui/popups/VLAlertView.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A local game played while its folder cannot take a save: the player is told in the window, once,
// plays on, and the game is saved as soon as the folder takes it again.
class GameNotSaved : public EndToEnd {
protected:
    std::shared_ptr<GameViewController> openFirstGame() {
        auto cell = std::dynamic_pointer_cast<LocalGameCell>(
            home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeYourTurn, 0}));
        if (!cell) return nullptr;
        tap(*cell);
        advance(1.5);
        return std::dynamic_pointer_cast<GameViewController>(stack()->topViewController());
    }
    // One play of whoever's turn it is, on the first square allowed; false when none is.
    bool playOnce(const GameViewController& screen) {
        for (int round = 0; round < 20 && screen.isGameboardFrozen(); ++round)
            advance(0.5);
        const auto& ruler = screen.game()->ruler();
        const auto before = screen.game()->lastPlayDate().secondsSince1970;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (ruler->canRegularPlayAtPosition(makeTilePosition(x, y)) == 0) {
                    tapSquare(screen, makeTilePosition(x, y));
                    advance(1.0);
                    return screen.game()->lastPlayDate().secondsSince1970 != before ||
                           ruler->canRegularPlayAtPosition(makeTilePosition(x, y)) != 0;
                }
        return false;
    }
    // The folder of games becomes a file: nothing can be written there, also as root.
    void blockTheFolder() {
        fs::rename(folder, kept);
        std::ofstream(folder) << "not a folder";
    }
    void unblockTheFolder() {
        fs::remove(folder);
        fs::rename(kept, folder);
    }
    std::shared_ptr<VLAlertView> notSavedPopup() {
        auto popup = popupOnScreen<VLAlertView>();
        return popup && popup->message().find(folder.string()) != std::string::npos ? popup : nullptr;
    }

    // The profile's folders, once the fixture has made them.
    fs::path folder;
    fs::path kept;
};

TEST_F(GameNotSaved, ThePlayerIsToldOnceAndTheGameIsSavedWhenTheFolderTakesItAgain) {
    folder = store->gamesDirectoryPath();
    kept = folder.parent_path() / "Games.kept";
    fs::remove_all(kept);
    auto game = addGame(GameModeLocal, false, 0, 10);
    launchToHome();
    auto screen = openFirstGame();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(playOnce(*screen));

    blockTheFolder();
    ASSERT_TRUE(playOnce(*screen));
    auto popup = notSavedPopup();
    ASSERT_TRUE(popup) << "the failed save is told in the window";
    EXPECT_NE(popup->message().find("Free some space"), std::string::npos) << popup->message();
    snapshot("game-not-saved");
    popup->dismiss();
    advance(0.6);
    ASSERT_TRUE(playOnce(*screen));
    ASSERT_TRUE(playOnce(*screen));
    EXPECT_FALSE(notSavedPopup()) << "once, not at every play";
    auto ruler = std::dynamic_pointer_cast<GameRuler>(game->ruler());
    ASSERT_TRUE(ruler);
    const auto played = ruler->totalPlayCount();

    unblockTheFolder();
    ASSERT_TRUE(playOnce(*screen));
    EXPECT_FALSE(notSavedPopup());
    // What the next run reads: every play, those made while the folder was blocked too.
    GameStore nextRun(folder);
    ASSERT_EQ(nextRun.localGames().size(), 1u);
    auto full = nextRun.gameReadInFull(nextRun.localGames().front());
    ASSERT_TRUE(full);
    auto fullRuler = std::dynamic_pointer_cast<GameRuler>((*full)->ruler());
    ASSERT_TRUE(fullRuler);
    EXPECT_EQ(fullRuler->totalPlayCount(), played + 1);

    // A new run of failures is told again.
    blockTheFolder();
    ASSERT_TRUE(playOnce(*screen));
    EXPECT_TRUE(notSavedPopup());
    unblockTheFolder();
}

} // namespace
} // namespace velmora::test
