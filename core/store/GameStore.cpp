/*
 * Keeps the program's games in three lists: online games held only in memory and saved through
 * their match, and local and computer games read lazily from one file each in a folder. The first
 * use of either stored list lists the folder once and gives each mode a reader. readStoredGamesFor
 * drains those readers in timed steps, while any call needing a whole list drains the rest at
 * once, inserting each game in creation order. Saving reserves a new identifier by creating its
 * file exclusively, writes the game atomically, then writes its summary from the new file's stamp.
 * Changes are announced by posting kValueChanged.
 */
#include "core/store/GameStore.h"

#include "core/services/Services.h"
#include "core/store/GameSummary.h"
#include "core/store/StoredGamesListing.h"
#include "kit/foundation/Clock.h"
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
    // Only the first dash counts: "S-3" gives 3. A suffix that does not parse, such as "S-x",
    // gives 0 instead of throwing.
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

GameStore::StoredList& GameStore::storedList(GameMode mode) {
    // Both lists are built together, so after the first call neither optional is empty. The
    // listing hands each mode its files once, newest-modified first.
    if (!localGames_ || !aiGames_) {
        // Both lists from one pass over the folder.
        StoredGamesListing listing(gamesDirectory_);
        for (GameMode stored : {GameModeLocal, GameModeAI}) {
            auto& list = stored == GameModeAI ? aiGames_ : localGames_;
            list.emplace();
            list->reader.emplace(listing.takeFiles(stored), stored);
        }
    }
    return mode == GameModeAI ? *aiGames_ : *localGames_;
}

const GameStore::Games& GameStore::localGames() {
    return *mutableGamesForMode(GameModeLocal);
}

const GameStore::Games& GameStore::aiGames() {
    return *mutableGamesForMode(GameModeAI);
}

const GameStore::Games& GameStore::storedGamesReadSoFar(GameMode mode) {
    return storedList(mode == GameModeAI ? GameModeAI : GameModeLocal).games;
}

bool GameStore::readStoredGamesFor(double seconds, std::size_t atLeast) {
    storedList(GameModeLocal); // the folder listed before the clock starts: the time is for reading
    const double end = kit::Clock::mediaTime() + seconds;
    std::size_t read = 0;
    bool remain = false;
    for (GameMode mode : {GameModeLocal, GameModeAI}) {
        StoredList& list = storedList(mode);
        while (list.reader && !list.reader->isDone()) {
            // The time limit binds only after max(atLeast, 1) games. So with atLeast 0 one game is
            // still read, and every call makes progress even with no time left. The count spans
            // both modes, and a skipped file counts as read.
            if (read >= std::max<std::size_t>(atLeast, 1) && kit::Clock::mediaTime() >= end) break;
            if (auto game = list.reader->readNext()) insertByCreation(list.games, std::move(game));
            ++read;
        }
        // A finished reader is dropped, so has_value() serves as the list's "more to read" flag,
        // here and in mutableGamesForMode.
        if (list.reader && list.reader->isDone()) list.reader.reset();
        remain = remain || list.reader.has_value();
    }
    return remain;
}

void GameStore::insertByCreation(Games& games, std::shared_ptr<Game> game) {
    const auto before = [](const std::shared_ptr<Game>& a, const std::shared_ptr<Game>& b) {
        if (a->createdAt() != b->createdAt()) return a->createdAt() < b->createdAt();
        return a->identifier() < b->identifier();
    };
    // upper_bound keeps the vector sorted by creation time, then identifier, and puts a new game
    // after any that compare equal. Example: games created at 1, 3 and 3, plus a new game at 3
    // whose identifier is larger than both, lands at the end.
    games.insert(std::upper_bound(games.begin(), games.end(), game, before), std::move(game));
}

kit::Expected<std::shared_ptr<Game>> GameStore::gameReadInFull(const std::shared_ptr<Game>& game) {
    // A null game, or one already read in full, comes back unchanged without touching the disk.
    if (!game || game->isReadInFull()) return game;
    const fs::path path = gamesDirectory_ / fileNameForGame(*game);
    auto full = readGameAtPath(path, game->mode());
    if (!full) {
        kit::logError("GameStore: cannot read " + path.string() + ": " + full.error().message);
        return full.error();
    }
    (*full)->setIdentifier(game->identifier());
    // The entry is swapped by pointer identity. Asking for the list first reads any stored games
    // not read yet.
    if (Games* games = mutableGamesForMode(game->mode()))
        std::replace(games->begin(), games->end(), game, *full);
    postChange();
    return *full;
}

const GameStore::Games* GameStore::gamesForMode(GameMode mode) { return mutableGamesForMode(mode); }

GameStore::Games* GameStore::mutableGamesForMode(GameMode mode) {
    switch (mode) {
    case GameModeOnline: return &onlineGames_;
    case GameModeLocal:
    case GameModeAI: {
        // Whoever needs the whole list gets it: what is not read yet is read now.
        StoredList& list = storedList(mode);
        if (list.reader) {
            while (!list.reader->isDone())
                if (auto game = list.reader->readNext()) insertByCreation(list.games, std::move(game));
            list.reader.reset();
        }
        return &list.games;
    }
    }
    // A value outside the three modes gets no list; callers treat null as an unknown mode.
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
    // Uses a fresh listing and reader, so it neither fills nor drains this store's own lists.
    StoredGamesReader reader(StoredGamesListing(gamesDirectory_).takeFiles(mode), mode);
    while (!reader.isDone())
        if (auto game = reader.readNext()) games.push_back(std::move(game));
    // The whole vector is sorted, including games the caller already had in it. stable_sort leaves
    // equal ones in their existing order.
    std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
        if (a->createdAt() != b->createdAt()) return a->createdAt() < b->createdAt();
        return a->identifier() < b->identifier();
    });
}

kit::Expected<std::shared_ptr<Game>> GameStore::readGameAtPath(const fs::path& path, GameMode mode) {
    auto bytes = kit::readFile(path, kMaxGameFileBytes);
    if (!bytes) return bytes.error();
    auto game = kit::unarchive<Game>(*bytes, Game::archiveClasses(), gameArchiveLimits());
    // A read error passes through unchanged; code 2 is a damaged archive, code 3 a game of the
    // other mode.
    if (!game) return kit::Error{"GameStore", 2, "a damaged game: " + game.error().message};
    if ((*game)->mode() != mode) return kit::Error{"GameStore", 3, "a game of another mode"};
    return *game;
}

kit::Expected<void> GameStore::saveOrUpdateGameEndOfTurn(const std::shared_ptr<Game>& game, bool endOfTurn) {
    if (!game) return {};
    if (game->mode() == GameModeOnline) {
        // An online game goes to its match only at the end of a turn or on the local player's
        // turn. The callback posts the change only on success, and this returns success at once,
        // whatever the callback later gets.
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
    // An unknown mode is refused with code 1 before anything touches the disk.
    if (!games) return kit::Error{"GameStore", 1, "a game of an unknown mode"};
    if (!game->isReadInFull()) {
        kit::logError("GameStore: " + fileNameForGame(*game) + " was not read in full and is not saved over");
        return kit::Error{"GameStore", 4, "a game not read in full"};
    }
    const bool firstSave = game->identifier().empty();
    // On first save the identifier is taken by creating its empty file, so the path below already
    // exists.
    if (firstSave) game->setIdentifier(reservedIdentifierForGame(*game));
    const fs::path path = gamesDirectoryPath() / fileNameForGame(*game);
    const kit::Data bytes = kit::archivedData(*game);
    // The write replaces the whole file. The summary below takes its stamp from the new file,
    // which is why it comes only after this succeeds.
    auto written = kit::writeFileAtomically(path, bytes);
    // Whether the game is already listed decides between only posting and calling addGame, which
    // appends and posts.
    const bool listed = std::any_of(games->begin(), games->end(), [&](const auto& g) { return g == game; });
    if (!written) {
        kit::logError("GameStore: could not save " + path.string() + ": " + written.error().message);
        std::error_code ignored;
        // Only an empty file left by this save's reservation is removed; a file with content
        // stays.
        if (firstSave && fs::is_regular_file(path, ignored) && fs::file_size(path, ignored) == 0) fs::remove(path, ignored);
        // The game stays in this run's list; only the change is not announced as saved.
        if (!listed) games->push_back(game);
        return written;
    }
    // Only a list's shortcut: when this fails the list reads the game in full next time.
    if (auto summary = GameSummary::writeForGameFile(game, path); !summary)
        kit::logWarning("GameStore: no summary for " + path.string() + ": " + summary.error().message);
    if (listed)
        postChange();
    else
        addGame(game);
    return {};
}

void GameStore::addGame(const std::shared_ptr<Game>& game) {
    if (!game) return;
    // The game is appended, not inserted by creation. A stored list is read in full first.
    if (Games* games = mutableGamesForMode(game->mode())) games->push_back(game);
    postChange();
}

void GameStore::removeGame(const Game& game) {
    Games* games = mutableGamesForMode(game.mode());
    if (!games) return;
    // Matching is by address, so a different object with the same identifier stays. Nothing is
    // posted here.
    std::erase_if(*games, [&](const auto& g) { return g.get() == &game; });
}

void GameStore::deleteGame(const std::shared_ptr<Game>& game) {
    if (!game) return;
    // Online games and games never saved have no file, so for them only the list entry goes.
    if (game->mode() != GameModeOnline && !game->identifier().empty()) {
        std::error_code error;
        const fs::path path = gamesDirectoryPath() / fileNameForGame(*game);
        fs::remove(path, error);
        if (error) kit::logWarning("GameStore: could not delete " + fileNameForGame(*game) + ": " + error.message());
        // The summary is removed even when the game file could not be, and its errors are ignored.
        GameSummary::removeForGameFile(path);
    }
    removeGame(*game);
    postChange();
}

const fs::path& GameStore::gamesDirectoryPath() {
    // The flag is set before trying, so a failed creation is logged once and not retried by this
    // store.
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
    // Each clash moves to the next suffix: a taken stem S becomes S-1, a taken S-1 becomes S-2,
    // and so on until neither a listed game nor a file has the name.
    while (identifierIsTaken(identifier, game)) {
        const std::string base = identifier.substr(0, identifier.find('-'));
        identifier = base + "-" + std::to_string(suffixNumber(identifier) + 1);
    }
    return identifier;
}

std::string GameStore::reservedIdentifierForGame(const Game& game) {
    for (;;) {
        // Each pass asks identifierForGame again. After an EEXIST the file now exists, so that
        // call moves past the name.
        std::string identifier = identifierForGame(game);
        const fs::path path = gamesDirectoryPath() / (identifier + "." + extensionForMode(game.mode()));
        // O_EXCL makes creation fail with EEXIST when the file exists, so of two writers only one
        // gets the name. 0600 limits the file to its owner.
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
            // The game itself is skipped by address, so checking a listed game's own identifier is
            // not a clash.
            return g.get() != &game && g->identifier() == identifier;
        }))
        return true;
    // A damaged file that the listing skipped still keeps its name.
    std::error_code error;
    // An error from exists counts as not taken; the exclusive create still guards the name.
    return fs::exists(gamesDirectoryPath() / (identifier + "." + extensionForMode(game.mode())), error);
}

void GameStore::postChange() { kit::NotificationCenter::sharedInstance().post(kValueChanged); }

} // namespace velmora
