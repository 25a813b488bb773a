// Keeps a second copy of the game off a profile that is already in use.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/ProfileLock.h"

namespace velmora {

/// Locks the data folder for this run. The error's message, in the interface language, tells the
/// player why the game cannot start: another copy holds the profile, or the folder cannot be written.
kit::Expected<kit::ProfileLock> lockProfileForThisRun();

} // namespace velmora
