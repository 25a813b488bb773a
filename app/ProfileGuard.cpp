#include "app/ProfileGuard.h"

#include "core/services/Localization.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

#include <cstdio>

namespace velmora {

std::optional<kit::ProfileLock> lockProfileForThisRun() {
    // Two copies on one profile would overwrite each other's games and settings.
    const auto file = kit::Paths::data() / "velmora.lock";
    auto lock = kit::ProfileLock::acquire(file);
    if (lock) return std::move(*lock);
    kit::logError("Start-up: " + lock.error().message);
    const std::string message = Localization::sharedInstance().localizedString("another_copy_running");
    std::fprintf(stderr, "velmora: %s\n", message.c_str());
    return std::nullopt;
}

} // namespace velmora
