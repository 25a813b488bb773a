// Real games and a local object store for the replay tests.
#pragma once

#include "core/board/Play.h"
#include "core/game/GameRuler.h"
#include "core/replay/GameExport.h"
#include "core/store/Game.h"
#include "kit/cloud/LocalFolderStore.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "online/replay/ReplayStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::test {

/// A local game of a few turns from the start board: each player plays next to its own king.
inline std::shared_ptr<Game> playedGame(kit::Date created = kit::Date{1'700'000'000}) {
    auto game = Game::make(GameModeLocal);
    game->setCreatedAt(created);
    game->setup();
    game->setExportIdentifier(GameExport::exportIDFromGame(*game));
    const int plays[][2] = {{0, 3}, {1, 4}, {4, 1}, {3, 0}, {1, 3}, {0, 2}};
    for (const auto& [x, y] : plays) {
        EXPECT_TRUE(game->ruler()->applyPlay(Play{makeTilePosition(x, y), PlayKindRegular, TileSubStateNone}))
            << x << "," << y;
        kit::RunLoop::sharedInstance().runUntilIdle();
    }
    return game;
}

/// A replay store over a fresh local folder.
struct LocalReplayStore {
    std::filesystem::path folder;
    std::shared_ptr<kit::LocalFolderStore> objects;
    std::shared_ptr<ReplayStore> store;

    explicit LocalReplayStore(const std::string& name) {
        // Tests of one binary run side by side in their own processes: each keeps its own folder.
        folder = kit::Paths::temp() / (name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        objects = std::make_shared<kit::LocalFolderStore>(folder / "cloud", folder / "downloads");
        store = std::make_shared<ReplayStore>(objects, uploadFolder());
    }

    ~LocalReplayStore() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    LocalReplayStore(const LocalReplayStore&) = delete;
    LocalReplayStore& operator=(const LocalReplayStore&) = delete;

    std::filesystem::path uploadFolder() const { return folder / "uploads"; }

    std::filesystem::path objectPath(const std::string& identifier) const {
        return folder / "cloud" / "velmoragame" / "replays" / (identifier + ".json");
    }
};

} // namespace velmora::test
