/*
 * Reads and writes the sound switch in the shared user defaults; a key never written reads as on.
 */
#include "core/services/Settings.h"

#include "kit/foundation/UserDefaults.h"

namespace velmora {

bool Settings::isSoundEnabled() const {
    kit::Value stored = kit::UserDefaults::sharedInstance().object(soundKey);
    return stored.isNull() ? true : stored.asBool();
}

void Settings::setSoundEnabled(bool enabled) { kit::UserDefaults::sharedInstance().setBool(soundKey, enabled); }

} // namespace velmora
