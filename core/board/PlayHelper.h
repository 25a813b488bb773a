#pragma once

#include "core/board/Play.h"

#include <string>

// The texts of a play, for logs and the replay document.
namespace velmora::PlayHelper {

// "R" or "S" followed by the rampart's side letter; a regular play gets a trailing space when
// equiLength is set so that columns of plays line up.
std::string displayKindAndSubStateEquiLength(const Play& play, bool equiLength);
std::string displayKindAndSubState(const Play& play);
std::string display(const Play& play);

} // namespace velmora::PlayHelper
