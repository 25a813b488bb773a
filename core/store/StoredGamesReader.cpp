#include "core/store/StoredGamesReader.h"

#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "core/store/GameSummary.h"
#include "kit/foundation/Log.h"

#include <system_error>

namespace fs = std::filesystem;

namespace velmora {

StoredGamesReader::StoredGamesReader(std::vector<fs::path> files, GameMode mode)
    : mode_(mode)
    , files_(std::move(files)) {}

std::shared_ptr<Game> StoredGamesReader::readNext() {
    if (isDone()) return nullptr;
    const fs::path& path = files_[next_++];
    auto game = GameSummary::readForGameFile(path, mode_);
    if (!game) {
        const auto stamp = GameFileStamp::ofFile(path);
        game = GameStore::readGameAtPath(path, mode_);
        if (!game) {
            kit::logWarning("GameStore: skipping " + path.string() + ": " + game.error().message);
            std::error_code ignored;
            // A first save reserves its name with an empty file; a kill before the write leaves it.
            if (fs::is_regular_file(path, ignored) && fs::file_size(path, ignored) == 0) fs::remove(path, ignored);
            return nullptr;
        }
        if (auto written = GameSummary::writeForGameFile(*game, path, stamp); !written)
            kit::logWarning("GameStore: no summary for " + path.string() + ": " + written.error().message);
        (*game)->dropReplayDocument();
    }
    // The file name is the game's identity: a later save must replace this very file.
    (*game)->setIdentifier(path.stem().string());
    return *game;
}

} // namespace velmora
