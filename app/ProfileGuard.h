// Keeps a second copy of the game off a profile that is already in use.
#pragma once

#include "kit/foundation/ProfileLock.h"

#include <optional>

namespace velmora {

/// Locks the data folder for this run. When another copy of the game holds it, explains that on
/// standard error and gives nothing: the caller quits.
std::optional<kit::ProfileLock> lockProfileForThisRun();

} // namespace velmora
