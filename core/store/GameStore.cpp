#include "core/store/GameStore.h"

#include "core/services/Services.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <system_error>

namespace fs = std::filesystem;

namespace velmora {

namespace {

// A stored game holds one board and a few turns; anything far larger is not one of ours.
constexpr std::size_t kMaxGameFileBytes = 4u << 20;

// What a stored game may expand to once shared objects are copied out: the file cap again.
kit::ArchiveLimits gameArchiveLimits() {
    kit::ArchiveLimits limits;
    limits.maxBytes = kMaxGameFileBytes;
    return limits;
}

// The number after the first "-" of an identifier, 0 without one.
unsigned long suffixNumber(const std::string& identifier) {
    const auto dash = identifier.find('-');
    if (dash == std::string::npos) return 0;
    try {
        return std::stoul(identifier.substr(dash + 1));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

std::shared_ptr<GameStore> Services::gameStore() {
    return shared<GameStore>([] { return std::make_shared<GameStore>(); });
}

GameStore::GameStore() : GameStore(kit::Paths::data() / kFolderName) {}

GameStore::GameStore(fs::path gamesDirectory) : gamesDirectory_(std::move(gamesDirectory)) {}

const GameStore::Games& GameStore::localGames() {
    if (!localGames_) {
        localGames_.emplace();
        fillGamesForMode(*localGames_, GameModeLocal);
    }
    return *localGames_;
}

const GameStore::Games& GameStore::aiGames() {
    if (!aiGames_) {
        aiGames_.emplace();
        fillGamesForMode(*aiGames_, GameModeAI);
    }
    return *aiGames_;
}

const GameStore::Games* GameStore::gamesForMode(GameMode mode) { return mutableGamesForMode(mode); }

GameStore::Games* GameStore::mutableGamesForMode(GameMode mode) {
    switch (mode) {
    case GameModeOnline: return &onlineGames_;
    case GameModeLocal: localGames(); return &*localGames_;
    case GameModeAI: aiGames(); return &*aiGames_;
    }
    return nullptr;
}

std::string GameStore::extensionForMode(GameMode mode) {
    switch (mode) {
    case GameModeOnline: return "online_game";
    case GameModeLocal: return "local_game";
    case GameModeAI: return "ai_game";
    }
    return {};
}

void GameStore::fillGamesForMode(Games& games, GameMode mode) const {
    const std::string extension = "." + extensionForMode(mode);
    std::error_code error;
    fs::directory_iterator entries(gamesDirectory_, error);
    if (error) {
        // No folder yet is a first run; anything else hides the player's games and must be seen.
        if (error != std::errc::no_such_file_or_directory)
            kit::logError("GameStore: cannot list " + gamesDirectory_.string() + ": " + error.message());
        return;
    }
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const auto& entry = *entries;
        const fs::path& path = entry.path();
        if (path.extension() != extension || path.stem().string().empty()) continue;
        auto game = readGameAtPath(path, mode);
        if (!game) {
            kit::logWarning("GameStore: skipping " + path.string() + ": " + game.error().message);
            std::error_code ignored;
            // A first save reserves its name with an empty file; a kill before the write leaves it.
            if (entry.is_regular_file(ignored) && entry.file_size(ignored) == 0) fs::remove(path, ignored);
            continue;
        }
        // The file name is the game's identity: a later save must replace this very file.
        (*game)->setIdentifier(path.stem().string());
        games.push_back(*game);
    }
    if (error) kit::logError("GameStore: listing " + gamesDirectory_.string() + " stopped: " + error.message());
    std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
        if (a->createdAt() != b->createdAt()) return a->createdAt() < b->createdAt();
        return a->identifier() < b->identifier();
    });
}

kit::Expected<std::shared_ptr<Game>> GameStore::readGameAtPath(const fs::path& path, GameMode mode) {
    auto bytes = kit::readFile(path, kMaxGameFileBytes);
    if (!bytes) return bytes.error();
    auto game = kit::unarchive<Game>(*bytes, Game::archiveClasses(), gameArchiveLimits());
    if (!game) return kit::Error{"GameStore", 2, "a damaged game: " + game.error().message};
    if ((*game)->mode() != mode) return kit::Error{"GameStore", 3, "a game of another mode"};
    return *game;
}

kit::Expected<void> GameStore::saveOrUpdateGameEndOfTurn(const std::shared_ptr<Game>& game, bool endOfTurn) {
    if (!game) return {};
    if (game->mode() == GameModeOnline) {
        if (endOfTurn || game->isLocalPlayersTurn()) {
            game->saveToMatch(endOfTurn, [](std::optional<kit::Error> error) {
                if (error)
                    kit::logError(error->message);
                else
                    postChange();
            });
        }
        return {};
    }
    Games* games = mutableGamesForMode(game->mode());
    if (!games) return kit::Error{"GameStore", 1, "a game of an unknown mode"};
    const bool firstSave = game->identifier().empty();
    if (firstSave) game->setIdentifier(reservedIdentifierForGame(*game));
    const fs::path path = gamesDirectoryPath() / fileNameForGame(*game);
    const kit::Data bytes = kit::archivedData(*game);
    auto written = kit::writeFileAtomically(path, bytes);
    const bool listed = std::any_of(games->begin(), games->end(), [&](const auto& g) { return g == game; });
    if (!written) {
        kit::logError("GameStore: could not save " + path.string() + ": " + written.error().message);
        std::error_code ignored;
        if (firstSave && fs::is_regular_file(path, ignored) && fs::file_size(path, ignored) == 0) fs::remove(path, ignored);
        // The game stays in this run's list; only the change is not announced as saved.
        if (!listed) games->push_back(game);
        return written;
    }
    if (listed)
        postChange();
    else
        addGame(game);
    return {};
}

void GameStore::addGame(const std::shared_ptr<Game>& game) {
    if (!game) return;
    if (Games* games = mutableGamesForMode(game->mode())) games->push_back(game);
    postChange();
}

void GameStore::removeGame(const Game& game) {
    Games* games = mutableGamesForMode(game.mode());
    if (!games) return;
    std::erase_if(*games, [&](const auto& g) { return g.get() == &game; });
}

void GameStore::deleteGame(const std::shared_ptr<Game>& game) {
    if (!game) return;
    if (game->mode() != GameModeOnline && !game->identifier().empty()) {
        std::error_code error;
        fs::remove(gamesDirectoryPath() / fileNameForGame(*game), error);
        if (error) kit::logWarning("GameStore: could not delete " + fileNameForGame(*game) + ": " + error.message());
    }
    removeGame(*game);
    postChange();
}

const fs::path& GameStore::gamesDirectoryPath() {
    if (!directoryChecked_) {
        directoryChecked_ = true;
        std::error_code error;
        fs::create_directories(gamesDirectory_, error);
        if (error) kit::logError("GameStore: " + error.message());
    }
    return gamesDirectory_;
}

std::string GameStore::fileNameForGame(const Game& game) {
    return game.identifier() + "." + extensionForMode(game.mode());
}

std::string GameStore::identifierForGame(const Game& game) {
    std::string identifier = kit::formatDate(game.createdAt().secondsSince1970, "yyyyMMddHHmmss");
    while (identifierIsTaken(identifier, game)) {
        const std::string base = identifier.substr(0, identifier.find('-'));
        identifier = base + "-" + std::to_string(suffixNumber(identifier) + 1);
    }
    return identifier;
}

std::string GameStore::reservedIdentifierForGame(const Game& game) {
    for (;;) {
        std::string identifier = identifierForGame(game);
        const fs::path path = gamesDirectoryPath() / (identifier + "." + extensionForMode(game.mode()));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return identifier;
        }
        // Another writer took the name since it was checked: take the next one. Any other failure
        // is the save's to report.
        if (errno != EEXIST) return identifier;
    }
}

bool GameStore::identifierIsTaken(const std::string& identifier, const Game& game) {
    Games* games = mutableGamesForMode(game.mode());
    if (games && std::any_of(games->begin(), games->end(), [&](const auto& g) {
            return g.get() != &game && g->identifier() == identifier;
        }))
        return true;
    // A damaged file that the listing skipped still keeps its name.
    std::error_code error;
    return fs::exists(gamesDirectoryPath() / (identifier + "." + extensionForMode(game.mode())), error);
}

void GameStore::postChange() { kit::NotificationCenter::defaultCenter().post(kValueChanged); }

} // namespace velmora
