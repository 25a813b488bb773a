#pragma once

#include "kit/foundation/Value.h"

// A game that keeps a replay document (the stored game, and the online game that derives from it).
// GameExport finds it behind a BaseGame; a game without it (the tutorial's) records no replay.
namespace velmora {

class ExportingGame {
public:
    virtual ~ExportingGame() = default;

    // The document itself, edited in place by GameExport.
    virtual kit::Dictionary& exportDictionary() = 0;
    // The game's creation date: the document's "timestamp" and its identifier's first part.
    virtual kit::Date createdAt() const = 0;
};

} // namespace velmora
