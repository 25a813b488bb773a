#pragma once

#include "core/store/GameMode.h"
#include "kit/foundation/Expected.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace velmora {

class Game;

/// Which version of a game file a summary was made from: a save replaces the file (new inode) and
/// any other change moves its size or time.
struct GameFileStamp {
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    /// The stamp of the file as it is now; none when it cannot be read.
    static std::optional<GameFileStamp> ofFile(const std::filesystem::path& path);
    friend bool operator==(const GameFileStamp&, const GameFileStamp&) = default;
};

/// What the games list shows of a stored game (the game without its replay document), kept in a
/// small file beside the game file. The game file stays the truth: a summary made from another
/// version of it, or damaged, is refused and made again from the game.
class GameSummary : public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "GameSummary";
    /// "<game file name>.summary", beside the game file.
    static constexpr std::string_view kFileSuffix = ".summary";

    static std::filesystem::path pathForGameFile(const std::filesystem::path& gameFile);
    /// Writes the summary of the game just written to `gameFile`, or read from it when the file had
    /// the stamp `readFrom` (a file changed since then keeps no summary of the old version).
    static kit::Expected<void> writeForGameFile(const std::shared_ptr<Game>& game,
                                                const std::filesystem::path& gameFile,
                                                std::optional<GameFileStamp> readFrom = std::nullopt);
    /// The game of the summary beside `gameFile`, without its replay document; an error when the
    /// summary is missing, damaged, of another mode or made from another version of the file.
    static kit::Expected<std::shared_ptr<Game>> readForGameFile(const std::filesystem::path& gameFile,
                                                                GameMode mode);
    static void removeForGameFile(const std::filesystem::path& gameFile);

    GameSummary(GameFileStamp stamp, std::shared_ptr<Game> game);
    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    static std::shared_ptr<GameSummary> initWithCoder(kit::KeyedUnarchiver& coder);

private:
    GameFileStamp stamp_;
    std::shared_ptr<Game> game_;
};

} // namespace velmora
