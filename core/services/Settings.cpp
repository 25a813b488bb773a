#include "core/services/Settings.h"

#include "kit/foundation/UserDefaults.h"

namespace velmora {

bool Settings::isSoundEnabled() const {
    kit::Value stored = kit::UserDefaults::standard().object(soundKey);
    return stored.isNull() ? true : stored.asBool();
}

void Settings::setSoundEnabled(bool enabled) { kit::UserDefaults::standard().setBool(soundKey, enabled); }

} // namespace velmora
