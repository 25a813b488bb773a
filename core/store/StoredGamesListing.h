#pragma once

#include "core/store/GameMode.h"

#include <filesystem>
#include <vector>

namespace velmora {

/// One pass over the games folder: the game files of the stored modes (local and computer), each
/// mode's the file saved last first. Summaries whose game file is gone (deleted or renamed outside
/// the program) are removed on the way: nothing else would ever clean them. Main thread only.
class StoredGamesListing {
public:
    explicit StoredGamesListing(const std::filesystem::path& gamesDirectory);

    /// The mode's files, handed over once; none for a mode that is not stored in the folder.
    std::vector<std::filesystem::path> takeFiles(GameMode mode);

private:
    static void removeOrphanSummary(const std::filesystem::path& gameFile);

    std::vector<std::filesystem::path> localFiles_;
    std::vector<std::filesystem::path> aiFiles_;
};

} // namespace velmora
