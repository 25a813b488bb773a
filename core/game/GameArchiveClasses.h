#pragma once

#include "kit/formats/Archivable.h"

#include <vector>

namespace velmora {

/// The classes of the game core that a stored game's archive may hold: board, players, turns, ruler.
std::vector<kit::ArchiveClass> gameCoreArchiveClasses();

} // namespace velmora
