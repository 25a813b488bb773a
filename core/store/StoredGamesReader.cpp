#include "core/store/StoredGamesReader.h"

#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "core/store/GameSummary.h"
#include "kit/foundation/Log.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace velmora {

StoredGamesReader::StoredGamesReader(const fs::path& gamesDirectory, GameMode mode)
    : mode_(mode) {
    const std::string extension = "." + GameStore::extensionForMode(mode);
    std::error_code error;
    fs::directory_iterator entries(gamesDirectory, error);
    if (error) {
        // No folder yet is a first run; anything else hides the player's games and must be seen.
        if (error != std::errc::no_such_file_or_directory)
            kit::logError("GameStore: cannot list " + gamesDirectory.string() + ": " + error.message());
        return;
    }
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& path = entries->path();
        if (path.extension() != extension || path.stem().string().empty()) continue;
        std::error_code ignored;
        found.emplace_back(entries->last_write_time(ignored), path);
    }
    if (error) kit::logError("GameStore: listing " + gamesDirectory.string() + " stopped: " + error.message());
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second > b.second;
    });
    files_.reserve(found.size());
    for (auto& entry : found)
        files_.push_back(std::move(entry.second));
}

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
