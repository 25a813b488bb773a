// velmora_savecheck FOLDER: one line per file ("NAME: ok" or "NAME: damaged (why)") and a summary.
// Saved games, and the online games' kept turns.
#include "ai/player/AIPlayer.h"
#include "core/store/GameStore.h"
#include "core/store/GameSummary.h"
#include "kit/foundation/Log.h"
#include "online/game/OnlineOutbox.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<velmora::GameMode> modeOfExtension(const fs::path& path) {
    for (auto mode : {velmora::GameModeLocal, velmora::GameModeAI})
        if (path.extension() == "." + velmora::GameStore::extensionForMode(mode)) return mode;
    return std::nullopt;
}

// Nothing but the tool's own lines on the output: the store's log goes nowhere.
void silenceLog() {
    kit::Log::setCaptureHook([](kit::LogLevel, const std::string&) {});
}

// Why the file cannot be read back, or none.
std::optional<std::string> faultOf(const fs::path& file) {
    if (auto matchID = velmora::OnlineOutboxFiles::matchIDOfFile(file)) {
        auto kept = velmora::OnlineOutboxFiles(file.parent_path()).read(*matchID);
        if (!kept) return "a kept online turn: " + kept.error().message;
        return std::nullopt;
    }
    if (file.extension() == std::string(".") + velmora::OnlineOutboxFiles::kSetAsideExtension)
        return "a kept online turn set aside as unreadable";
    const auto mode = modeOfExtension(file);
    if (!mode) return "not a saved game";
    auto game = velmora::GameStore::readGameAtPath(file, *mode);
    if (!game) return game.error().message;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_savecheck FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        // A game's summary is no saved game: the list makes it again from the game when needed.
        if (it->path().extension() != velmora::GameSummary::kFileSuffix) files.push_back(it->path());
    if (error) {
        std::fprintf(stderr, "savecheck: cannot list %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    silenceLog();
    velmora::AIPlayer::install();

    size_t ok = 0;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        if (auto fault = faultOf(file)) {
            std::printf("%s: damaged (%s)\n", name.c_str(), fault->c_str());
        } else {
            ++ok;
            std::printf("%s: ok\n", name.c_str());
        }
    }
    std::printf("savecheck: files=%zu ok=%zu damaged=%zu\n", files.size(), ok, files.size() - ok);
    return 0;
}
