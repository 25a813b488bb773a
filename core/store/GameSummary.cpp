/*
 * Keeps beside each stored game file a small archive holding the game without its replay document,
 * stamped with that file's inode, size and modification time. Writing takes the stamp from the
 * game file as it is now, or from a stamp the caller read earlier, and writes the archive
 * atomically. Reading stats the game file again and refuses the summary unless its stamp matches
 * exactly and its game has the expected mode. So any later write to the game file invalidates the
 * summary.
 */
#include "core/store/GameSummary.h"

#include "core/store/Game.h"
#include "kit/foundation/FileIO.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace velmora {

namespace {

// A summary holds one board, two players and a few dates.
constexpr std::size_t kMaxSummaryBytes = 64u << 10;

kit::ArchiveLimits summaryArchiveLimits() {
    kit::ArchiveLimits limits;
    limits.maxBytes = kMaxSummaryBytes;
    return limits;
}

// The game as its summary stores it: under the game's own class, without the replay document.
class GameWithoutDocument : public kit::Archivable {
public:
    explicit GameWithoutDocument(const Game& game) : game_(game) {}
    // Encoding under the game's own class name makes a reader decode this entry as a Game, using
    // Game's archive classes.
    std::string archiveClassName() const override { return game_.archiveClassName(); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override { game_.encodeSummaryWithCoder(coder); }

private:
    const Game& game_;
};

kit::Error summaryError(const std::string& message) { return kit::Error{"GameSummary", 1, message}; }

} // namespace

std::optional<GameFileStamp> GameFileStamp::ofFile(const fs::path& path) {
    struct stat info {};
    // Only regular files get a stamp. The time is folded into nanoseconds, so 10 seconds and 5
    // nanoseconds give 10,000,000,005.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return GameFileStamp{static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
                         static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

fs::path GameSummary::pathForGameFile(const fs::path& gameFile) {
    fs::path path = gameFile;
    // The suffix is appended to the whole name: "g.local_game" becomes "g.local_game.summary".
    path += std::string(kFileSuffix);
    return path;
}

GameSummary::GameSummary(GameFileStamp stamp, std::shared_ptr<Game> game)
    : stamp_(stamp)
    , game_(std::move(game)) {}

kit::Expected<void> GameSummary::writeForGameFile(const std::shared_ptr<Game>& game, const fs::path& gameFile,
                                                  std::optional<GameFileStamp> readFrom) {
    if (!game) return summaryError("no game");
    // A caller's stamp wins. Otherwise the file is stat'ed now, so the summary matches only the
    // file as it is at this moment.
    const auto stamp = readFrom ? readFrom : GameFileStamp::ofFile(gameFile);
    if (!stamp) return summaryError("no game file " + gameFile.string());
    return kit::writeFileAtomically(pathForGameFile(gameFile), kit::archivedData(GameSummary(*stamp, game)));
}

void GameSummary::encodeWithCoder(kit::KeyedArchiver& coder) const {
    // The inode is stored as int64 and cast back to uint64 on reading, which keeps its bits.
    coder.encodeInt64("gameFileInode", static_cast<std::int64_t>(stamp_.inode));
    coder.encodeInt64("gameFileSize", stamp_.size);
    coder.encodeInt64("gameFileModified", stamp_.modifiedNanoseconds);
    if (game_) {
        const GameWithoutDocument game(*game_);
        coder.encodeObject("game", &game);
    }
}

std::shared_ptr<GameSummary> GameSummary::initWithCoder(kit::KeyedUnarchiver& coder) {
    GameFileStamp stamp;
    stamp.inode = static_cast<std::uint64_t>(coder.decodeInt64("gameFileInode"));
    stamp.size = coder.decodeInt64("gameFileSize");
    stamp.modifiedNanoseconds = coder.decodeInt64("gameFileModified");
    auto game = coder.decodeObject<Game>("game");
    // A summary must hold its game; without one decoding fails and yields null.
    if (!game) coder.failWithError("a summary without its game");
    if (coder.failed()) return nullptr;
    return std::make_shared<GameSummary>(stamp, std::move(game));
}

kit::Expected<std::shared_ptr<Game>> GameSummary::readForGameFile(const fs::path& gameFile, GameMode mode) {
    const auto stamp = GameFileStamp::ofFile(gameFile);
    if (!stamp) return summaryError("no game file " + gameFile.string());
    auto bytes = kit::readFile(pathForGameFile(gameFile), kMaxSummaryBytes);
    if (!bytes) return bytes.error();
    auto classes = Game::archiveClasses();
    // GameSummary joins Game's classes so the root object itself can be decoded.
    classes.push_back(kit::archiveClass<GameSummary>());
    auto summary = kit::unarchive<GameSummary>(*bytes, classes, summaryArchiveLimits());
    if (!summary) return summaryError("a damaged summary: " + summary.error().message);
    // A difference in inode, size or time means the game file changed since this summary was made.
    if ((*summary)->stamp_ != *stamp) return summaryError("a summary of another version of the game");
    auto game = (*summary)->game_;
    if (game->mode() != mode) return summaryError("a summary of a game of another mode");
    game->dropReplayDocument();
    return game;
}

void GameSummary::removeForGameFile(const fs::path& gameFile) {
    std::error_code ignored;
    // Errors, including there being no summary, are ignored.
    fs::remove(pathForGameFile(gameFile), ignored);
}

} // namespace velmora
