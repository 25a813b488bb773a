#include "app/ProfileGuard.h"

#include "core/services/Localization.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace velmora {

namespace {

// About one saved game: a disk with less room than this cannot keep the next save either.
constexpr std::size_t kWriteCheckBytes = 4096;

std::string folderNotWritable(const std::filesystem::path& folder) {
    std::string text = Localization::sharedInstance().localizedString("profile_folder_not_writable");
    const std::string slot = "%@";
    if (const auto at = text.find(slot); at != std::string::npos) text.replace(at, slot.size(), folder.string());
    return text;
}

// The lock file of a profile used before opens even in a folder made read-only or on a full disk:
// only writing a file there as a save does shows that the games will be kept.
kit::Expected<void> checkFolderTakesASave(const std::filesystem::path& folder) {
    const auto probe = folder / ".velmora-write-check";
    auto written = kit::writeFileAtomically(probe, std::string(kWriteCheckBytes, '\0'));
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return written;
}

} // namespace

kit::Expected<kit::ProfileLock> lockProfileForThisRun() {
    // Two copies on one profile would overwrite each other's games and settings.
    const auto folder = kit::Paths::data();
    auto lock = kit::ProfileLock::acquire(folder / "velmora.lock");
    if (lock) {
        auto writable = checkFolderTakesASave(folder);
        if (writable) return std::move(*lock);
        // The refusal itself is the one line the player reads; the system's words are for --verbose.
        kit::logDebug("Start-up: " + writable.error().message);
        return kit::Error{"velmora.profile", writable.error().code, folderNotWritable(folder)};
    }
    kit::logDebug("Start-up: " + lock.error().message);
    const bool heldElsewhere = lock.error().code == EWOULDBLOCK;
    return kit::Error{"velmora.profile", lock.error().code,
                      heldElsewhere ? Localization::sharedInstance().localizedString("another_copy_running")
                                    : folderNotWritable(folder)};
}

} // namespace velmora
