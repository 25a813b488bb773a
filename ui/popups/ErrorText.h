// What a player reads for a failed operation: a service that cannot be reached is told apart from
// its refusals, and each refusal has words of its own.
#pragma once

#include "kit/foundation/Expected.h"

#include <string>

namespace velmora::ErrorText {

/// No answer came from Velmora Online or the replay store: the player waits and it goes again.
bool isUnreachable(const kit::Error& error);
/// The localization key for the error; "error_occured" for what has no words of its own.
std::string keyForError(const kit::Error& error);

} // namespace velmora::ErrorText
