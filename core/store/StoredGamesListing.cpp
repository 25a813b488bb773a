#include "core/store/StoredGamesListing.h"

#include "core/store/GameStore.h"
#include "core/store/GameSummary.h"
#include "kit/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

namespace fs = std::filesystem;

namespace velmora {

namespace {

// Files with their modification times in nanoseconds.
using DatedFiles = std::vector<std::pair<std::int64_t, fs::path>>;

std::vector<fs::path> newestFirst(DatedFiles& found) {
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second > b.second;
    });
    std::vector<fs::path> files;
    files.reserve(found.size());
    for (auto& entry : found)
        files.push_back(std::move(entry.second));
    return files;
}

} // namespace

StoredGamesListing::StoredGamesListing(const fs::path& gamesDirectory) {
    // Read with the system's calls: the folder holds a file and a summary per game, thousands of
    // names, and a path object per name would cost more than the listing itself.
    DIR* folder = ::opendir(gamesDirectory.c_str());
    if (!folder) {
        // No folder yet is a first run; anything else hides the player's games and must be seen.
        if (errno != ENOENT)
            kit::logError("GameStore: cannot list " + gamesDirectory.string() + ": " + std::strerror(errno));
        return;
    }
    const std::string localExtension = "." + GameStore::extensionForMode(GameModeLocal);
    const std::string aiExtension = "." + GameStore::extensionForMode(GameModeAI);
    // A game file's name has a stem before its mode's extension.
    const auto modeOfName = [&](std::string_view name) -> std::optional<GameMode> {
        if (name.size() > localExtension.size() && name.ends_with(localExtension)) return GameModeLocal;
        if (name.size() > aiExtension.size() && name.ends_with(aiExtension)) return GameModeAI;
        return std::nullopt;
    };
    DatedFiles local;
    DatedFiles ai;
    std::unordered_set<std::string> gameNames;
    std::vector<std::string> summaryNames;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name.ends_with(GameSummary::kFileSuffix)) {
            const std::string_view game = name.substr(0, name.size() - GameSummary::kFileSuffix.size());
            if (modeOfName(game)) summaryNames.emplace_back(game);
            continue;
        }
        const auto mode = modeOfName(name);
        if (!mode) continue;
        gameNames.emplace(name);
        struct stat info {};
        const std::int64_t modified = ::fstatat(::dirfd(folder), entry->d_name, &info, 0) == 0
                                          ? std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec
                                          : 0;
        (*mode == GameModeLocal ? local : ai).emplace_back(modified, gamesDirectory / name);
    }
    if (errno != 0) {
        // A partial listing must not pass for the whole folder: no summary is judged from it.
        kit::logError("GameStore: listing " + gamesDirectory.string() + " stopped: " + std::strerror(errno));
        summaryNames.clear();
    }
    ::closedir(folder);
    localFiles_ = newestFirst(local);
    aiFiles_ = newestFirst(ai);
    for (const std::string& game : summaryNames)
        if (!gameNames.count(game)) removeOrphanSummary(gamesDirectory / game);
}

void StoredGamesListing::removeOrphanSummary(const fs::path& gameFile) {
    std::error_code error;
    if (fs::exists(gameFile, error) || error) return; // made since the listing, or not to be judged
    const fs::path summary = GameSummary::pathForGameFile(gameFile);
    fs::remove(summary, error);
    if (error) kit::logWarning("GameStore: cannot remove " + summary.string() + ": " + error.message());
}

std::vector<fs::path> StoredGamesListing::takeFiles(GameMode mode) {
    switch (mode) {
    case GameModeLocal: return std::exchange(localFiles_, {});
    case GameModeAI: return std::exchange(aiFiles_, {});
    case GameModeOnline: break;
    }
    return {};
}

} // namespace velmora
