#pragma once

#include "core/store/Game.h"
#include "core/store/GameMode.h"
#include "core/store/StoredGamesReader.h"
#include "kit/foundation/Expected.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// Every game of the program in three lists (online, local, against the computer); local and
/// computer games are kept one file each in the data folder's "Games" folder, each with its summary
/// beside it. The lists hold stored games as their summaries read them (no replay document) until
/// one is read in full to be played. Main thread only.
class GameStore {
public:
    using Games = std::vector<std::shared_ptr<Game>>;
    /// Posted (no sender) whenever a list or a stored game changed.
    static constexpr const char* kValueChanged = "kGameStoreValueChanged";
    static constexpr const char* kFolderName = "Games";

    /// Keeps its files in the data folder's "Games" folder.
    GameStore();
    /// Keeps its files in the given folder (tests, other profiles).
    explicit GameStore(std::filesystem::path gamesDirectory);

    const Games& onlineGames() { return onlineGames_; }
    /// Read from the folder on first use (whatever is not read yet is read now), oldest first.
    const Games& localGames();
    const Games& aiGames();
    /// The local or computer games read so far, oldest first, without reading more.
    const Games& storedGamesReadSoFar(GameMode mode);
    /// Reads stored games not read yet, the file saved last first, for about `seconds` (at least
    /// `atLeast` games, when that many remain); true while some remain. Posts nothing: the reader
    /// says when a list shows them.
    bool readStoredGamesFor(double seconds, std::size_t atLeast = 1);
    /// The game as its file holds it, replay document and all: a game of the list read from its
    /// summary is read again and takes its place in the list. Any other game is itself.
    kit::Expected<std::shared_ptr<Game>> gameReadInFull(const std::shared_ptr<Game>& game);
    /// The list of a known mode.
    const Games* gamesForMode(GameMode mode);
    /// "online_game", "local_game" or "ai_game".
    static std::string extensionForMode(GameMode mode);

    /// Adds every readable game of the folder stored with the mode's extension (local or computer:
    /// online games are not kept in the folder), as its summary reads
    /// it, sorted by creation, oldest first. A file that cannot be read, is not a stored game of that
    /// mode or is damaged is skipped with a log line.
    void fillGamesForMode(Games& games, GameMode mode) const;
    /// One stored game of the mode, or why the file is not one (unreadable, damaged, another mode).
    static kit::Expected<std::shared_ptr<Game>> readGameAtPath(const std::filesystem::path& path, GameMode mode);

    /// After a play, a turn, or a screen showing the game: a local or computer game gets its
    /// identifier on its first save and is written to its file, replacing the earlier one. The
    /// change is posted only once the file is written; a failed write is logged and returned. Its
    /// summary is written after it. A game not read in full is refused: its file keeps its replay.
    kit::Expected<void> saveOrUpdateGameEndOfTurn(const std::shared_ptr<Game>& game, bool endOfTurn);

    /// Appends the game to its mode's list and posts the change.
    void addGame(const std::shared_ptr<Game>& game);
    /// Takes this very game out of its list (games are told apart by identity, not identifier).
    void removeGame(const Game& game);
    /// Removes a local or computer game's file for good, then the game from its list; posts the change.
    void deleteGame(const std::shared_ptr<Game>& game);

    /// The folder, made on first use.
    const std::filesystem::path& gamesDirectoryPath();
    /// "<identifier>.<extension>".
    static std::string fileNameForGame(const Game& game);
    /// The creation date as "yyyyMMddHHmmss", with "-1", "-2", ... on a clash with a game of the list
    /// (or a file of the folder).
    std::string identifierForGame(const Game& game);

private:
    struct StoredList {
        Games games;
        std::optional<StoredGamesReader> reader;
    };
    /// The list of a stored mode, its reading begun.
    StoredList& storedList(GameMode mode);
    static void insertByCreation(Games& games, std::shared_ptr<Game> game);
    Games* mutableGamesForMode(GameMode mode);
    /// The identifier with its file made empty and exclusively, so that no other writer can take it.
    std::string reservedIdentifierForGame(const Game& game);
    bool identifierIsTaken(const std::string& identifier, const Game& game);
    static void postChange();

    std::filesystem::path gamesDirectory_;
    bool directoryChecked_ = false;
    Games onlineGames_;
    std::optional<StoredList> localGames_;
    std::optional<StoredList> aiGames_;
};

} // namespace velmora
