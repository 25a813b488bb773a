// What a player reads when Velmora Online refuses or fails.
#pragma once

#include "kit/foundation/Expected.h"

#include <string>

namespace velmora::ServiceErrorText {

// The localization key for the error.
std::string keyForError(const kit::Error& error);
std::string textForError(const kit::Error& error);

} // namespace velmora::ServiceErrorText
