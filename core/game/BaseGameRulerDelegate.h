#pragma once

#include "core/board/Play.h"
#include "core/board/TilePosition.h"

#include <cstdint>

namespace velmora {

/// What a ruler asks of the game screen: to show extra plays, and to hear of each finished play.
class BaseGameRulerDelegate {
public:
    virtual ~BaseGameRulerDelegate() = default;

    /// Shows that a player gains count extra plays, starting from the square; answers how long the display
    /// takes, so the counters can follow after it.
    virtual double showExtraPlaysCount(std::uint64_t count, std::uint64_t playerTurn, double showDelay,
                                       double hideDelay, TilePosition position) = 0;
    virtual void finishedPlay(const Play&) {}
};

} // namespace velmora
