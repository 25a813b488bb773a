#pragma once

#include "core/store/GameMode.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace velmora {

class Game;

/// Reads one mode's stored games one at a time, in the order of its files (the folder's listing
/// gives the file saved last first), so that a list can show them as they come. Each game is read
/// from its summary, or in full when the summary is missing, damaged or older than the game (the
/// summary is then written again); either way it comes without its replay document. Main thread only.
class StoredGamesReader {
public:
    /// Reads none yet.
    StoredGamesReader(std::vector<std::filesystem::path> files, GameMode mode);

    bool isDone() const { return next_ == files_.size(); }
    std::size_t remaining() const { return files_.size() - next_; }
    /// The next file's game, its identifier set from its file name; null for a file that is not a
    /// stored game of the mode (logged, and removed when it is an empty name reservation).
    std::shared_ptr<Game> readNext();

private:
    GameMode mode_;
    std::vector<std::filesystem::path> files_;
    std::size_t next_ = 0;
};

} // namespace velmora
