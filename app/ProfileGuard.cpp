#include "app/ProfileGuard.h"

#include "core/services/Localization.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

#include <cerrno>
#include <filesystem>

namespace velmora {

namespace {

std::string folderNotWritable(const std::filesystem::path& folder) {
    std::string text = Localization::sharedInstance().localizedString("profile_folder_not_writable");
    const std::string slot = "%@";
    if (const auto at = text.find(slot); at != std::string::npos) text.replace(at, slot.size(), folder.string());
    return text;
}

} // namespace

kit::Expected<kit::ProfileLock> lockProfileForThisRun() {
    // Two copies on one profile would overwrite each other's games and settings.
    const auto folder = kit::Paths::data();
    auto lock = kit::ProfileLock::acquire(folder / "velmora.lock");
    if (lock) return std::move(*lock);
    kit::logError("Start-up: " + lock.error().message);
    const bool heldElsewhere = lock.error().code == EWOULDBLOCK;
    return kit::Error{"velmora.profile", lock.error().code,
                      heldElsewhere ? Localization::sharedInstance().localizedString("another_copy_running")
                                    : folderNotWritable(folder)};
}

} // namespace velmora
